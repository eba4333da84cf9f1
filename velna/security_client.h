// A node's side of the superstations' security: the login each peer connection makes right
// after its handshake, and what the node's programs ask about it (its drives that are a
// superstation's share, the decision on a file there, `velna rights`), each asked of the
// superstation over a proven connection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/link/velna_frame.h"
#include "velna/node.h"

namespace velna {

class peer_connection;

// Sends this node's user, and its password there when [logins] gives one, on a connection
// just proven to peer_id: 0 when the exchange went through, whatever the login's answer, which
// is kept for `velna status` and logged when it changes.
std::uint16_t log_in_at(const node_state& node, const std::string& peer_id, peer_connection& c);

// A program's drive map, access or rights message; false when it is none of them or malformed
// (why says which).
bool answer_security_local(const node_state& node, const platform::velna_frame& f, std::vector<std::uint8_t>& out,
                           std::string& why);

}  // namespace velna
