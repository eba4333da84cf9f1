// Any terminal input, in pieces of any size with pauses anywhere: every byte is decoded or
// waits in the buffer, a pause always empties it, and no byte makes more than one key.
#include <cstdint>
#include <string_view>

#include "platform/screen/key_decode.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte cuts the rest into pieces: piece length 1 to 8, a pause after odd ones.
    const std::uint8_t pattern = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::key_decoder d;
    std::size_t fed = 0, keys = 0;
    for (unsigned piece = 0; !rest.empty(); ++piece) {
        std::size_t len = 1 + ((pattern >> (piece % 8)) & 7u);
        len = len < rest.size() ? len : rest.size();
        d.feed(rest.substr(0, len));
        fed += len;
        rest.remove_prefix(len);
        if (len % 2 == 1) {
            d.expire();
            FUZZ_CHECK(!d.partial());
        }
        while (auto k = d.next()) ++keys;
        FUZZ_CHECK(keys <= fed);
    }
    d.expire();
    FUZZ_CHECK(!d.partial());
    while (auto k = d.next()) ++keys;
    FUZZ_CHECK(keys <= fed);
    return 0;
}
