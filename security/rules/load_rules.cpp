// One read of the whole file: header, then the scan, with every byte accounted for.
#include "security/rules/load_rules.h"

#include <memory>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path_name.h"
#include "security/file/torn_tail.h"

namespace security {
namespace {

loaded_rules refused(load_failure why, const std::string& path, std::string_view what) {
    loaded_rules out;
    out.failure = why;
    out.message = "security file \"" + path + "\": " + std::string(what);
    return out;
}

loaded_rules refused_open(int error, const std::string& path) {
    using namespace platform::dos_error;
    switch (-error) {
    case file_not_found:
    case path_not_found:
    case invalid_drive: return refused(load_failure::missing, path, "not found");
    case sharing_violation:
        return refused(load_failure::in_use, path, "in use: another program has it open for writing");
    default:
        return refused(load_failure::unreadable, path,
                       "cannot be opened (DOS error " + std::to_string(-error) + ")");
    }
}

// A name the DOS layer opens as it is: no separator in it, and read as itself (no trailing dot
// or blank, no longer than 8.3).
bool dos_reads_as_is(std::string_view name) {
    return name.find_first_of("\\/") == std::string_view::npos && platform::is_dos_name(name);
}

void keep(rule_set& rules, const scanned_record& r) {
    if (r.deleted()) return;
    switch (r.kind_byte) {
    case kind::file:
    case kind::directory: {
        path_rule rule{r.offset, decode_file_record(r.bytes.first<path_record_size>())};
        (r.kind_byte == kind::file ? rules.files : rules.directories).push_back(rule);
        break;
    }
    case kind::password:
        rules.passwords.push_back({r.offset, decode_password_record(r.bytes.first<password_record_size>())});
        break;
    }
}

}  // namespace

loaded_rules load_rule_set(const std::string& host_path, char first_share) {
    const std::size_t slash = host_path.rfind('/');
    const bool bare = slash == std::string::npos;
    const std::string folder = bare ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
    const std::string name = bare ? host_path : host_path.substr(slash + 1);
    if (!dos_reads_as_is(name))
        return refused(load_failure::unreadable, host_path, "not a name DOS can open");

    platform::dos_config config;
    config.drives['C'] = folder;
    config.cwd = folder;
    auto dos = std::make_unique<platform::dos_services>(config);
    console::dos_files files(*dos);
    const int handle = files.dos_open("C:\\" + name, 0);
    if (handle < 0) return refused_open(handle, host_path);

    loaded_rules out;
    out.rules.file = host_path;
    const long size = files.dos_seek(handle, 0, 2);
    if (size < 0) return refused(load_failure::unreadable, host_path, "cannot be read");
    if (!read_header(files, handle, out.rules.header))
        return refused(load_failure::not_security_file, host_path,
                       "not a security file: " + std::to_string(size) + " bytes, too short for its header");
    if (out.rules.header.signature != sec_header{}.signature)
        return refused(load_failure::not_security_file, host_path, "not a security file: no signature");

    // Every record must start where the one before it ended, and the last end at the file's end.
    long records_end = static_cast<long>(header_size);
    long lost_at = -1;
    record_scan scan(files, handle);
    scanned_record r;
    while (scan.next(r)) {
        if (r.offset != records_end && lost_at < 0) lost_at = records_end;
        records_end = r.offset + static_cast<long>(r.bytes.size());
        keep(out.rules, r);
    }
    if (records_end != size && lost_at < 0) lost_at = records_end;
    if (lost_at >= 0) {
        if (!appends_are_read(files, handle))
            return refused(load_failure::torn, host_path,
                           "torn: its records end at offset " + std::to_string(records_end) +
                               ", the file at " + std::to_string(size));
        return refused(load_failure::damaged, host_path,
                       "damaged: the bytes at offset " + std::to_string(lost_at) + " are no record");
    }
    files.dos_close(handle);
    index_paths(out.rules, first_share);
    return out;
}

}  // namespace security
