// The stored order of a security file, worked out over its decoded bytes in one walk: the live
// records of each kind in descending key order, a deleted copy of the survivor before it for
// every further record with its key, and the header's section offsets.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace security {

// The decoded bytes of the sorted file. The records are walked as every reader walks them
// (blocks of 1024 bytes from offset 34, an unknown kind byte loses the rest of its block, a
// record cut short at the end is no record). An image shorter than a header comes back as it is.
std::vector<std::uint8_t> sorted_image(std::span<const std::uint8_t> image);

}  // namespace security
