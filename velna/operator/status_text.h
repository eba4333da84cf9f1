// What `velna status` shows of this node: its ID, identity, user and role, where each port
// prints, and each peer with its address, whether it is pinned, and whether it answered just now.
#pragma once
#include <string>

#include "velna/node/node_state.h"

namespace velna {

// Asks the peers a bounded few at once (ask_each.h); whole, whatever the number of peers.
std::string status_text(const node_state& node);

// The same as one JSON object (velna(1)), with everything the text shows.
std::string status_json(const node_state& node);

// Where one port prints and, when at another node, whether that node answers just now.
std::string port_status_text(const node_state& node, int lpt);

}  // namespace velna
