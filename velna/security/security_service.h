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
// governing record's attribute and lock time-out with it. A file under code 5 is decided, and
// answered, in the user's own subdirectory, made here first. Without a security file: allowed,
// attribute 6.
platform::velna_wire::access_answer access_here(const security_node& node, const std::string& user,
                                                const security::user_rights& rights, std::uint8_t want,
                                                const std::string& dos_path);
// The same for the node's own user ([node] user), as its own programs open files of its
// shares: its level and groups are its password record's, or the default record's.
platform::velna_wire::access_answer access_of_node_user(const security_node& node,
                                                        std::uint8_t want,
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
// Where the N request's file is opened: "" where it is, or the path in the user's own
// subdirectory (made here first) that code 5 sends it to; a refusal's error word in refused.
std::string plain_file_place(const security_node& node, const std::string& user,
                             const platform::real_name& name, std::uint16_t& refused);

// A peer's access or rights request on a connection (its login is answer_login's); false when it
// is none of them or malformed.
bool answer_security_request(const security_node& node, peer_logins& logins, const platform::velna_frame& f,
                             std::vector<std::uint8_t>& out);

}  // namespace velna
