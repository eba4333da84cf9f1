// One walk over the file collects the live records; an in-memory stable sort then gives the same
// bytes as selecting the greatest remaining record once per pass.
#include "security/sort_order.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "security/file/record_walk.h"
#include "security/file/security_file.h"

namespace security {
namespace {

constexpr std::size_t section_field[4] = {0, 5, 9, 13};  // header offsets of the three sections

// The key bytes of a record: depth and spec (kinds 1, 2) or the user name (kind 3).
struct key_range {
    std::size_t first, count;
};
key_range key_of(std::uint8_t k) { return k == kind::password ? key_range{1, 8} : key_range{1, 65}; }

// Bytes behind the first NUL of a text count as 0, and the sorted file holds them so.
void zero_behind_nul(std::uint8_t* text, std::size_t width) {
    std::uint8_t* nul = std::find(text, text + width, std::uint8_t{0});
    std::fill(nul, text + width, std::uint8_t{0});
}

void put_u32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> sorted_image(std::span<const std::uint8_t> image) {
    if (image.size() < header_size) return {image.begin(), image.end()};

    // The live records of each kind, copied with their text keys zero-filled behind the NUL.
    std::array<std::vector<std::uint8_t>, 4> records;
    walk_records(image, [&](std::size_t at) {
        std::uint8_t k = image[at];
        if (k != kind::file && k != kind::directory && k != kind::password) return;
        std::size_t len = record_length(k);
        auto& bytes = records[k];
        std::size_t start = bytes.size();
        bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at),
                     image.begin() + static_cast<std::ptrdiff_t>(at + len));
        if (k == kind::password)
            zero_behind_nul(&bytes[start + 1], 8);
        else
            zero_behind_nul(&bytes[start + 2], 64);
    });

    // Every record written stands for one live record read, so the result is never the longer.
    std::vector<std::uint8_t> out;
    out.reserve(image.size());
    out.assign(image.begin(), image.begin() + header_size);
    for (std::uint8_t k = kind::file; k <= kind::password; ++k) {
        const std::size_t len = record_length(k);
        const std::vector<std::uint8_t>& bytes = records[k];
        const std::size_t count = bytes.size() / len;
        if (count == 0) continue;  // an empty section keeps its old offset
        const key_range key = key_of(k);
        auto key_at = [&](std::uint32_t i) { return bytes.data() + i * len + key.first; };

        std::vector<std::uint32_t> order(count);
        for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
        // Descending keys; among equal keys file order, so the first one is the survivor.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::memcmp(key_at(a), key_at(b), key.count) > 0;
        });

        put_u32(&out[section_field[k]], static_cast<std::uint32_t>(out.size()));
        for (std::size_t i = 0; i < count;) {
            std::size_t j = i + 1;
            while (j < count && std::memcmp(key_at(order[i]), key_at(order[j]), key.count) == 0) ++j;
            const std::uint8_t* survivor = bytes.data() + order[i] * len;
            // One deleted copy of the survivor for every further record with its key.
            for (std::size_t copy = i + 1; copy < j; ++copy) {
                out.insert(out.end(), survivor, survivor + len);
                out[out.size() - len] = static_cast<std::uint8_t>(k | kind::deleted);
            }
            out.insert(out.end(), survivor, survivor + len);
            i = j;
        }
    }
    return out;
}

}  // namespace security
