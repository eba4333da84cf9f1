// The local link's decoders on any bytes: the first byte picks the message, the rest is its
// payload. Whatever a decoder accepts, it accepts again once encoded.
#include <cstdint>
#include <span>

#include "platform/link/velna_wire.h"
#include "tests/fuzz/fuzz_check.h"

namespace vw = platform::velna_wire;
using bytes = std::span<const std::uint8_t>;

namespace {

template <typename T>
void stable(bytes p) {
    fuzz::check_stable<T>(
        p, [](bytes b, T& v) { return vw::decode(b, v); }, [](const T& v) { return vw::encode(v); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bytes p(data + 1, size - 1);
    switch (data[0] % 10) {
    case 0:
        fuzz::check_stable<std::uint16_t>(
            p, [](bytes b, std::uint16_t& v) { return vw::decode_hello(b, v); },
            [](std::uint16_t v) { return vw::encode_hello(v); });
        break;
    case 1: stable<vw::install_answer>(p); break;
    case 2: {
        stable<vw::call_request>(p);
        vw::call_request c;
        if (vw::decode(p, c)) {
            // A call carries exactly the input its function takes.
            auto in = vw::call_in_size(c.regs.ah(), c.in);
            FUZZ_CHECK(in && *in == c.in.size());
        }
        break;
    }
    case 3: {
        // An answer is read against the function and input size of its call.
        if (p.size() < 3) break;
        const std::uint8_t function = p[0];
        const std::size_t in_size = static_cast<std::size_t>(p[1]) | static_cast<std::size_t>(p[2]) << 8;
        const bytes body = p.subspan(3);
        vw::call_answer a;
        if (!vw::decode(body, function, in_size, a)) break;
        auto once = vw::encode(a);
        vw::call_answer again;
        FUZZ_CHECK(vw::decode(std::span<const std::uint8_t>(once), function, in_size, again));
        FUZZ_CHECK(vw::encode(again) == once);
        break;
    }
    case 4:
        fuzz::check_stable<std::uint16_t>(
            p, [](bytes b, std::uint16_t& v) { return vw::decode_redirection(b, v); },
            [](std::uint16_t v) { return vw::encode_redirection(v); });
        break;
    case 5: stable<vw::redirection_answer>(p); break;
    case 6: stable<vw::operator_request>(p); break;
    case 7: stable<vw::operator_answer>(p); break;
    case 8:
        fuzz::check_stable<std::uint16_t>(
            p, [](bytes b, std::uint16_t& v) { return vw::decode_word(b, v); },
            [](std::uint16_t v) { return vw::encode_word(v); });
        break;
    case 9:
        if (auto n = vw::request_block_size(p)) FUZZ_CHECK(*n <= vw::request_block_max);
        if (!p.empty()) {
            (void)vw::call_in_size(p[0], p.subspan(1));
            (void)vw::call_out_size(p[0], p.size() - 1);
        }
        break;
    }
    return 0;
}
