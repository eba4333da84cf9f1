// The sort of the open file. The sorted file is written beside it through a handle that already
// holds its lock and renamed over it, so the original stays whole until the sorted one is on disk.
#include "security/sort.h"

#include <string>
#include <vector>

#include "security/ask_path.h"
#include "security/sort_io.h"
#include "security/sort_order.h"

namespace security {
namespace {

constexpr std::string_view sorting = "Sorting - Please wait";
constexpr std::string_view sort_failed = "Error on sort file create - strike any key";

bool read_whole(sort_file_ops& ops, int handle, std::vector<std::uint8_t>& out) {
    if (ops.seek(handle, 0, 0) < 0) return false;
    std::vector<std::uint8_t> block(block_size);
    for (;;) {
        long n = ops.read(handle, block.data(), block.size());
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), block.begin(), block.begin() + n);
    }
}

bool write_whole(sort_file_ops& ops, int handle, std::vector<std::uint8_t>& bytes) {
    if (ops.seek(handle, 0, 0) < 0) return false;
    for (std::size_t at = 0; at < bytes.size(); at += block_size) {
        std::size_t n = std::min(block_size, bytes.size() - at);
        if (ops.write(handle, bytes.data() + at, n) != static_cast<long>(n)) return false;
    }
    return true;
}

}  // namespace

bool sort_security_file(vnsecu& p, sort_file_ops& ops) {
    if (p.open_handle == 0) return false;
    const std::string path = path_text(p.path_buf);
    const int sorted = ops.create_replacement(path);
    if (sorted < 0) {
        p.con.show_message(sort_failed);
        p.con.wait_key_clock();
        return false;
    }
    p.con.show_message(sorting);

    std::vector<std::uint8_t> image;
    bool ok = read_whole(ops, p.open_handle, image) && image.size() >= header_size;
    if (ok) {
        image = sorted_image(image);
        ok = write_whole(ops, sorted, image) && ops.install_replacement(sorted, path) >= 0;
    }
    if (!ok) {
        // Closing a replacement that was never installed removes it; the original is untouched.
        ops.close(sorted);
        ops.seek(p.open_handle, 0, 2);
        p.con.show_message(sort_failed);
        p.con.wait_key_clock();
        return false;
    }
    ops.close(p.open_handle);
    p.open_handle = sorted;
    p.header = decode_header(std::span<const std::uint8_t, header_size>(image.data(), header_size));
    ops.seek(sorted, 0, 2);
    return true;
}

bool sort_security_file(vnsecu& p) {
    sort_file_ops ops(p.files);
    return sort_security_file(p, ops);
}

}  // namespace security
