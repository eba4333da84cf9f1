// Header and record operations on the open security file, all through the coded read and write.
#include <algorithm>
#include <vector>

#include "security/file/security_file.h"

namespace security {
namespace {

bool write_at(console::dos_files& files, int handle, long offset, std::span<const std::uint8_t> bytes) {
    if (files.dos_seek(handle, offset, 0) < 0) return false;
    std::vector<std::uint8_t> buf(bytes.begin(), bytes.end());
    return files.coded_write(handle, buf.data(), buf.size()) == static_cast<long>(buf.size());
}

}  // namespace

bool read_header(console::dos_files& files, int handle, sec_header& out) {
    if (files.dos_seek(handle, 0, 0) < 0) return false;
    header_bytes b{};
    if (files.coded_read(handle, b.data(), b.size()) != static_cast<long>(b.size())) return false;
    out = decode_header(b);
    return true;
}

verify_result verify(console::dos_files& files, int handle, const password_bytes& password,
                     sec_header& out) {
    sec_header h;
    if (!read_header(files, handle, h)) return verify_result::bad_format;
    if (h.signature != sec_header{}.signature) return verify_result::bad_format;
    if (h.file_password != password) return verify_result::bad_password;
    out = h;
    return verify_result::ok;
}

bool write_header(console::dos_files& files, int handle, const sec_header& h) {
    return write_at(files, handle, 0, encode(h));
}

bool append_record(console::dos_files& files, int handle, std::span<const std::uint8_t> bytes) {
    long end = files.dos_seek(handle, 0, 2);
    if (end < 0) return false;
    std::vector<std::uint8_t> buf(bytes.begin(), bytes.end());
    if (files.coded_write(handle, buf.data(), buf.size()) == static_cast<long>(buf.size()))
        return true;
    // A part record would make every later record unreadable: cut it off again.
    if (files.dos_seek(handle, end, 0) >= 0) files.dos_write(handle, nullptr, 0);
    return false;
}

bool rewrite_record(console::dos_files& files, int handle, long offset,
                    std::span<const std::uint8_t> bytes) {
    return write_at(files, handle, offset, bytes);
}

bool delete_record(console::dos_files& files, int handle, long offset,
                   std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return false;
    std::vector<std::uint8_t> buf(bytes.begin(), bytes.end());
    buf[0] = buf.size() == path_record_size ? kind::deleted | kind::file
                                            : kind::deleted | kind::password;
    return write_at(files, handle, offset, buf);
}

bool delete_default_record(console::dos_files& files, int handle) {
    sec_header h;
    if (!read_header(files, handle, h)) return false;
    h.defaults = default_record{0, 0, 0, 0, 0, 0, 0, 0};
    return write_header(files, handle, h);
}

}  // namespace security
