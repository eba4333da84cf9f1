// The walk every reader of a security file makes over its decoded bytes: blocks of 1024 from
// offset 34, a record never split across blocks, an unknown kind byte losing the rest of its
// block, a record cut short at the end no record.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "security/file/security_file.h"

namespace security {

// Calls visit(offset) for every complete record in the order a reader meets them.
template <typename Visit>
void walk_records(std::span<const std::uint8_t> image, Visit visit) {
    std::size_t pos = header_size;
    while (pos < image.size()) {
        std::size_t n = std::min(block_size, image.size() - pos);
        std::size_t off = 0;
        while (off < n) {
            std::size_t len = record_length(image[pos + off]);
            if (len == 0) {
                off = n;  // nothing this program writes: the rest of the block is unreadable
                break;
            }
            if (off + len > n) break;  // the next block starts with this record
            visit(pos + off);
            off += len;
        }
        if (off == 0) return;  // a record cut short at the end of the file
        pos += off;
    }
}

}  // namespace security
