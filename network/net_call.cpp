// The call stub and one wrapper per VELNA function.
#include <algorithm>
#include <vector>

#include "network/net.h"

namespace network {

namespace vw = platform::velna_wire;

namespace {

// Returned without a call when a buffer does not fit; code 16h sits in the high byte, as in
// VELNA's own error words.
constexpr int invalid_parameter_word = 0x16FF;
constexpr std::uint16_t end_of_devices = 0x25FF;

bool handler_at(platform::velna_link& link, std::uint8_t vector) {
    auto before = link.before_entry(vector);
    return before[6] == 'Q' && before[7] == 'Z' && before[8] == 'K' && before[9] == '7';
}

}  // namespace

bool net_call(net_state& net, net_regs& regs, std::span<const std::uint8_t> in,
              std::span<std::uint8_t> out) {
    // The signature is tested on each call, so a state that was never located still works if the
    // handler sits on the default 6Fh.
    if (!handler_at(net.link, net.vector)) {
        // Nothing on that interrupt: as if the network had failed.
        regs.ax = platform::link_failed_word;
        return false;
    }
    auto a = net.link.call(regs, in);
    // The registers are copied back before the carry test because a failed call delivers its error
    // word in ax.
    regs = a.regs;
    if (a.carry) return false;
    // The smaller size limits the copy: a longer reply is cut, and a shorter one leaves the rest
    // of out as it was.
    std::copy_n(a.out.begin(), std::min(a.out.size(), out.size()), out.begin());
    return true;
}

int net_node_status(net_state& net, std::span<std::uint8_t> buf) {
    if (buf.size() < vw::status_block_size) return invalid_parameter_word;
    net_regs regs;
    regs.ax = 0x8200;
    // The reply lands in a block of its own, so buf still holds the node-ID field after a failed
    // call.
    std::vector<std::uint8_t> block(vw::status_block_size);
    if (!net_call(net, regs, buf.first(vw::node_field_size), block)) return regs.ax;
    std::copy(block.begin(), block.end(), buf.begin());
    return 0;
}

int net_get_block(net_state& net, std::span<const std::uint8_t, 1> req, std::span<std::uint8_t> dest) {
    net_regs regs;
    regs.ax = 0x8300;
    std::array<std::uint8_t, vw::node_block_size> block{};
    if (net_call(net, regs, req, block))
        std::copy_n(block.begin(), std::min(dest.size(), block.size()), dest.begin());
    // si decides the result, not the carry flag.
    return regs.si == 0 ? -1 : 0;
}

int net_request(net_state& net, std::span<std::uint8_t> block) {
    // The size follows from the contents of the block, so it is compared with the real buffer
    // before that many bytes are read or written.
    auto size = vw::request_block_size(block);
    if (!size || *size > block.size()) return invalid_parameter_word;
    net_regs regs;
    regs.ax = 0x8E00;
    // The reply is written over the request, so the call reads from a copy.
    std::vector<std::uint8_t> copy(block.begin(), block.begin() + static_cast<long>(*size));
    if (!net_call(net, regs, copy, block.first(*size))) return regs.ax;
    return 0;
}

int net_list_nodes(net_state& net, std::span<node_entry> entries) {
    int count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        net_regs regs;
        // The index travels twice, its low byte in al and the whole in bx: entry 256 gives 9C00h
        // with bx 0100h.
        regs.ax = static_cast<std::uint16_t>(0x9C00 | (i & 0xFF));
        regs.bx = static_cast<std::uint16_t>(i);
        std::array<std::uint8_t, vw::node_id_size> id{};
        // Any failed call ends the list, whatever its error word, and the count covers the entries
        // filled so far.
        if (!net_call(net, regs, {}, id)) break;
        std::copy(id.begin(), id.end(), entries[i].begin());
        entries[i][15] = 1;
        ++count;
    }
    return count;
}

int net_list_devices(net_state& net, const node_entry& node, std::span<std::uint8_t> pairs) {
    int count = 0;
    // Testing i + 1 keeps both bytes of a pair inside the span; an odd last byte stays unused.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        net_regs regs;
        std::size_t index = i / 2;
        regs.ax = static_cast<std::uint16_t>(0x9B00 | (index & 0xFF));
        regs.bx = static_cast<std::uint16_t>(index);
        if (!net_call(net, regs, node, {})) return regs.ax == end_of_devices ? count : -1;
        pairs[i] = regs.ah();
        pairs[i + 1] = regs.al();
        ++count;
    }
    return count;
}

}  // namespace network
