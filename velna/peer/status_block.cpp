#include "velna/peer/status_block.h"

#include <algorithm>

namespace velna {

namespace {

void put_padded(status_block& b, std::size_t at, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

}  // namespace

bool own_status_block(const peer_node& node, status_block& out) {
    platform::dos_date d;
    platform::dos_time t;
    node.clock.now(d, t);
    if (d.year < 1980 || d.year > 1980 + 255) return false;
    status_block b{};
    b[status_flags] = node.prof.superstation ? flag_superstation : 0;
    put_padded(b, status_node_id, 15, node.prof.node_id);
    put_padded(b, status_user, 8, node.prof.user);
    std::uint16_t mask = share_mask(node.prof);
    b[status_share_mask] = static_cast<std::uint8_t>(mask & 0xFF);
    b[status_share_mask + 1] = static_cast<std::uint8_t>(mask >> 8);
    b[status_clock + 0] = static_cast<std::uint8_t>(t.second);
    b[status_clock + 1] = static_cast<std::uint8_t>(t.minute);
    b[status_clock + 2] = static_cast<std::uint8_t>(t.hour);
    b[status_clock + 3] = static_cast<std::uint8_t>(d.day);
    b[status_clock + 4] = static_cast<std::uint8_t>(d.month);
    b[status_clock + 5] = static_cast<std::uint8_t>(d.year - 1980);
    out = b;
    return true;
}

}  // namespace velna
