// The security lines of `velna status`: at a superstation its security file and who is logged
// in; at a workstation how each superstation answered this node's login.
#pragma once
#include <cstdint>
#include <string>

#include "velna/security/security_node.h"

namespace velna {

std::string security_status_text(const security_node& node);

// How superstation id last answered this node's login: "LOGIN    at SERVER1 as CLERK: ...",
// or nothing before it answered.
std::string login_answer_text(const security_node& node, const std::string& id);

}  // namespace velna
