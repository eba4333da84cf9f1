// The decoders of a LAN's security messages on any bytes: a peer's login, access and rights
// requests, and a program's drive map, access and rights messages. The first byte picks the
// message. Whatever a decoder accepts, it accepts again once encoded.
#include <cstdint>
#include <span>

#include "platform/link/velna_wire_rules.h"
#include "tests/fuzz/fuzz_check.h"
#include "velna/peer/peer_wire_rules.h"

namespace pw = velna::peer_wire;
namespace vw = platform::velna_wire;
using bytes = std::span<const std::uint8_t>;

namespace {

template <typename T, typename Decode, typename Encode>
void stable(bytes p, Decode decode, Encode encode) {
    fuzz::check_stable<T>(p, decode, encode);
}

template <typename T>
void peer(bytes p) {
    stable<T>(p, [](bytes b, T& v) { return pw::decode(b, v); }, [](const T& v) { return pw::encode(v); });
}

template <typename T>
void local(bytes p) {
    stable<T>(p, [](bytes b, T& v) { return vw::decode(b, v); }, [](const T& v) { return vw::encode(v); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bytes p(data + 1, size - 1);
    switch (data[0] % 7) {
    case 0: {
        peer<pw::login>(p);
        pw::login l;
        if (pw::decode(p, l)) FUZZ_CHECK(l.password.size() <= pw::password_max);
        break;
    }
    case 1: peer<pw::access_request>(p); break;
    case 2: peer<pw::rights_request>(p); break;
    case 3: local<vw::drive_map>(p); break;
    case 4: local<vw::access_query>(p); break;
    case 5: local<vw::access_answer>(p); break;
    case 6: local<vw::rights_query>(p); break;
    }
    return 0;
}
