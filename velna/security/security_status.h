// The security lines of `velna status`: at a superstation its security file and who is logged
// in; at a workstation how each superstation answered this node's login.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "velna/security/security_node.h"

namespace velna {

std::string security_status_text(const security_node& node);

// Who is logged in here just now, by the logoff time-out of the rules in force; no one at a
// node without a security file.
std::vector<login_table::entry> logged_in_now(const security_node& node);
// The superstations whose answer to this node's login the status shows: those it logs in at
// with a password, and any that refused it.
std::map<std::string, login_answers::answer> reported_logins(const security_node& node);

// How superstation id last answered this node's login: "LOGIN    at SERVER1 as CLERK: ...",
// or nothing before it answered.
std::string login_answer_text(const security_node& node, const std::string& id);

}  // namespace velna
