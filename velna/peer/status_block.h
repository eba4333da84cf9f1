// Function 82h's status block for this node. Bytes that carry meaning:
//   8        flags: 02h = superstation
//   16..30   node ID, blank padded
//   32..39   user name, blank padded
//   50..51   shared-drive mask, little-endian: bit 0 = A: ... bit 15 = P:
//   1F7h..1FCh  the node's clock: seconds, minutes, hours, day, month, year - 1980
// Every other byte is 0.
#pragma once
#include <array>
#include <cstdint>

#include "platform/link/velna_wire.h"
#include "velna/peer/peer_node.h"

namespace velna {

using status_block = std::array<std::uint8_t, platform::velna_wire::status_block_size>;

inline constexpr std::size_t status_flags = 8;
inline constexpr std::uint8_t flag_superstation = 0x02;
inline constexpr std::size_t status_node_id = 16;
inline constexpr std::size_t status_user = 32;
inline constexpr std::size_t status_share_mask = 50;
inline constexpr std::size_t status_clock = 0x1F7;

// False when the node's clock reads a year the block cannot hold (1980 to 2235).
bool own_status_block(const peer_node& node, status_block& out);

}  // namespace velna
