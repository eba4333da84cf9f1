// Asking another node of the LAN, over TCP, for its status block.
#pragma once
#include <cstdint>
#include <string>

#include "velna/node.h"
#include "velna/status_block.h"

namespace velna {

// 0 and the block, or the error word: 01h no answer in time (or nobody listening),
// 07h the peer failed the key proof, 34h it speaks another protocol version, 3Eh another
// node answers at that address, 02h it broke the protocol.
std::uint16_t ask_peer_status(const node_state& node, const std::string& peer_id,
                              status_block& out);

}  // namespace velna
