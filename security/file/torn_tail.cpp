// A probe record appended in memory and the readers' walk run over the result.
#include "security/file/torn_tail.h"

#include <array>
#include <vector>

#include "security/file/record_walk.h"
#include "security/file/security_file.h"

namespace security {

bool appends_are_read(std::span<const std::uint8_t> image) {
    if (image.size() < header_size) return false;
    std::vector<std::uint8_t> probed(image.begin(), image.end());
    probed.push_back(kind::password);
    probed.resize(probed.size() + password_record_size - 1);
    bool read = false;
    walk_records(probed, [&](std::size_t at) { read = read || at == image.size(); });
    return read;
}

bool appends_are_read(console::dos_files& files, int handle) {
    std::vector<std::uint8_t> image;
    std::array<std::uint8_t, block_size> block{};
    if (files.dos_seek(handle, 0, 0) < 0) return false;
    for (;;) {
        long n = files.coded_read(handle, block.data(), block.size());
        if (n < 0) return false;
        if (n == 0) break;
        image.insert(image.end(), block.begin(), block.begin() + n);
    }
    return appends_are_read(image);
}

}  // namespace security
