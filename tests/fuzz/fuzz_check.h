// What the fuzz targets share: a fault they find ends the process, which fails the replay test
// and makes libFuzzer keep the input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace fuzz {

#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// A decoder that accepts bytes must accept its own encoding of them, and encode that alike:
// what one end sends is what the other reads.
template <typename T, typename Decode, typename Encode>
void check_stable(std::span<const std::uint8_t> in, Decode decode, Encode encode) {
    T first{};
    if (!decode(in, first)) return;
    std::vector<std::uint8_t> once = encode(first);
    T second{};
    FUZZ_CHECK(decode(std::span<const std::uint8_t>(once), second));
    FUZZ_CHECK(encode(second) == once);
}

}  // namespace fuzz
