// The peer decoders on any bytes a stranger can send: the first byte picks the message, the rest
// is its payload. Whatever a decoder accepts, it accepts again once encoded.
#include <cstdint>
#include <span>

#include "tests/fuzz/fuzz_check.h"
#include "velna/peer/peer_wire.h"

namespace pw = velna::peer_wire;
using bytes = std::span<const std::uint8_t>;

namespace {

template <typename T>
void stable(bytes p) {
    fuzz::check_stable<T>(
        p, [](bytes b, T& v) { return pw::decode(b, v); }, [](const T& v) { return pw::encode(v); });
}

// The handshake's messages tell another version from a malformed one.
template <typename T>
void stable_greeting(bytes p) {
    fuzz::check_stable<T>(
        p, [](bytes b, T& v) { return pw::decode(b, v) == pw::decoded::ok; },
        [](const T& v) { return pw::encode(v); });
    T v{};
    if (pw::decode(p, v) == pw::decoded::ok) FUZZ_CHECK(v.version == pw::version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bytes p(data + 1, size - 1);
    switch (data[0] % 13) {
    case 0: stable_greeting<pw::hello>(p); break;
    case 1: stable_greeting<pw::challenge>(p); break;
    case 2: stable<pw::mac>(p); break;
    case 3: stable<pw::status_answer>(p); break;
    case 4: stable<pw::spool_request>(p); break;
    case 5: stable<pw::spool_answer>(p); break;
    case 6: stable<pw::print_data>(p); break;
    case 7: stable<pw::port_of>(p); break;
    case 8: stable<pw::operator_request>(p); break;
    case 9: stable<pw::operator_answer>(p); break;
    case 10:
        fuzz::check_stable<std::uint16_t>(
            p, [](bytes b, std::uint16_t& v) { return pw::decode_word(b, v); },
            [](std::uint16_t v) { return pw::encode_word(v); });
        break;
    case 11: stable_greeting<pw::identities>(p); break;
    case 12: stable_greeting<pw::verdict>(p); break;
    }
    return 0;
}
