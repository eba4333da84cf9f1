// Finding VELNA: the installation checks, then the handler signature on 61h to 7Fh.
#include <algorithm>

#include "network/net.h"

namespace network {

namespace {

constexpr std::array<std::uint8_t, 4> signature{'Q', 'Z', 'K', '7'};
// The offsets count from the start of the ten bytes that before_entry delivers.
constexpr std::size_t edition_at = 0;      // 10 bytes before the entry
constexpr std::size_t locate_at = 3;       // 7 bytes before the entry
constexpr std::size_t signature_at = 6;    // the 4 bytes just before the entry

}  // namespace

std::uint8_t net_find_handler(platform::velna_link& link) {
    // The search goes upward and stops at the first match, so the lowest vector wins.
    for (int v = first_vector; v <= last_vector; ++v) {
        auto before = link.before_entry(static_cast<std::uint8_t>(v));
        if (std::equal(signature.begin(), signature.end(), before.begin() + signature_at))
            return static_cast<std::uint8_t>(v);
    }
    return 0;
}

int net_locate(net_state& net, std::uint8_t& edition) {
    // The order decides the answer: a redirector gives -1 even if a handler is present. edition
    // and vector change only after all three checks have passed.
    if (net.link.int2a_ah() == 0) return 0;
    if ((net.link.int2f_bx() & 0x0004) == 0) return -1;
    std::uint8_t v = net_find_handler(net.link);
    if (v == 0) return 0;
    net.vector = v;
    auto before = net.link.before_entry(v);
    edition = before[edition_at];
    // Low byte first: 00h and 01h give 0100h.
    return before[locate_at] | (before[locate_at + 1] << 8);
}

void net_user_name(net_state& net, std::array<char, 9>& dest) {
    std::uint8_t v = net_find_handler(net.link);
    if (v == 0) return;
    // The call runs on a temporary state, so net.vector keeps its value. The link is moved, and
    // has to go back before the result is tested, or a failed call would leave net without it.
    net_state own{std::move(net.link), v};
    net_regs regs;
    regs.ax = 0x0300;
    std::array<std::uint8_t, platform::velna_wire::node_block_size> block{};
    bool ok = net_call(own, regs, {}, block);
    net.link = std::move(own.link);
    if (!ok) return;
    std::size_t n = 0;
    // Eight bytes at most are copied, so the closing 0 fits in the nine of dest.
    for (std::size_t i = 3; i < 11; ++i)
        if (block[i] != ' ') dest[n++] = static_cast<char>(block[i]);
    dest[n] = '\0';
}

}  // namespace network
