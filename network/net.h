// The VELNA call interface shared by the programs: find VELNA, call it, and one wrapper per
// function. Results follow the calling convention: 0 or the error word (high byte = code).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/link/velna_link.h"
#include "platform/link/velna_wire.h"

namespace network {

using net_regs = platform::velna_wire::registers;
using node_entry = std::array<std::uint8_t, 16>;  // 15-character node ID, then a flag byte

inline constexpr std::uint8_t unbound_vector = 0x6F;
inline constexpr std::uint8_t first_vector = 0x61;
inline constexpr std::uint8_t last_vector = 0x7F;

// A program's hold on VELNA: the link to the node's daemon and the interrupt found for it.
struct net_state {
    platform::velna_link link;
    std::uint8_t vector = unbound_vector;
};

// The first interrupt from 61h to 7Fh whose handler entry is preceded by "QZK7"; 0 for none.
std::uint8_t net_find_handler(platform::velna_link& link);

// 0: not loaded; -1: only the redirector edition; else the locate word. Binds net_call and
// stores the edition byte.
int net_locate(net_state& net, std::uint8_t& edition);

// One call: AH in regs.ax is the function; in is what it reads, out receives what it writes
// (sized as the function writes). Returns true with carry clear.
bool net_call(net_state& net, net_regs& regs, std::span<const std::uint8_t> in,
              std::span<std::uint8_t> out);

// 82h: buf starts with the node-ID field (15 characters, blank padded, then 0) and holds at
// least 509 bytes; on success it holds the node's status block.
int net_node_status(net_state& net, std::span<std::uint8_t> buf);
// 83h: dest.size() bytes of the node's block (bytes 3 to 10 the user name); 0, or -1.
int net_get_block(net_state& net, std::span<const std::uint8_t, 1> req, std::span<std::uint8_t> dest);
// 8Eh: the spool request block, which also receives the reply.
int net_request(net_state& net, std::span<std::uint8_t> block);
// 9Ch: fills entries until VELNA says no more or the array is full; the count.
int net_list_nodes(net_state& net, std::span<node_entry> entries);
// 9Bh: appends AH, AL per mounted device of node into pairs (two bytes each) until the end
// (25FFh: the count) or another failure (-1), or until pairs is full (the count).
int net_list_devices(net_state& net, const node_entry& node, std::span<std::uint8_t> pairs);
// 03h through the handler's own search: the user name, blanks dropped, then 0. Without
// VELNA dest is left as it was.
void net_user_name(net_state& net, std::array<char, 9>& dest);

}  // namespace network
