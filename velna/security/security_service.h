// What a superstation answers from its security file: the decision on a file of its shares for
// a user (a workstation's drive, the N request's file), the explanation of one, and the peer
// messages that carry them and the login. Each is made on what the path really names in the
// shares: resolved from the share's own folder, links followed only while they stay inside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/link/velna_frame.h"
#include "platform/link/velna_wire_rules.h"
#include "security/rules/login_decision.h"
#include "velna/security/peer_logins.h"
#include "velna/security/security_node.h"

namespace velna {

// The decision for a user whose login passed: reading first, then writing, as wanted; the
// governing record's attribute with it. Without a security file: allowed, attribute 6.
platform::velna_wire::access_answer access_here(const security_node& node, const std::string& user,
                                                const security::user_rights& rights, std::uint8_t want,
                                                const std::string& dos_path);

// `velna rights` at this node: the explanation, or why there is none.
platform::velna_wire::operator_answer rights_here(const security_node& node, const std::string& user,
                                                  const std::string& dos_path);

// What dos_path (one without a drive is on the first share) really names in the node's shares.
platform::real_name name_in_shares(const security_node& node, const std::string& dos_path);

// Whether the N request's file, as the shares resolved it, may be opened for reading by its
// user: 0 or the error word.
std::uint16_t plain_file_access(const security_node& node, const std::string& user,
                                const platform::real_name& name);

// A peer's login, access or rights request on a connection; false when it is none of them or
// malformed.
bool answer_security_request(const security_node& node, peer_logins& logins, const platform::velna_frame& f,
                             std::vector<std::uint8_t>& out);

}  // namespace velna
