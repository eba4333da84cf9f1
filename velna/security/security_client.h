// A node's side of the superstations' security: the login each peer connection makes right
// after its handshake, and what the node's programs ask about it (its drives that are a
// superstation's share, the decision on a file there, `velna rights`), each asked of the
// superstation over a proven connection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/link/velna_frame.h"
#include "velna/security/security_node.h"

namespace velna {

// A program's drive map, access or rights message; false when it is none of them or malformed
// (why says which).
bool answer_security_local(const security_node& node, const platform::velna_frame& f, std::vector<std::uint8_t>& out,
                           std::string& why);

}  // namespace velna
