// The security lines of `velna status`: at a superstation its security file and who is logged
// in; at a workstation how each superstation answered this node's login.
#pragma once
#include <cstdint>
#include <string>

#include "velna/node.h"

namespace velna {

std::string security_status_text(const node_state& node);

// How superstation id last answered this node's login: "LOGIN    at SERVER1 as CLERK: ...",
// or nothing before it answered.
std::string login_answer_text(const node_state& node, const std::string& id);

// "INVALID PASSWORD (03h)": the word a login was refused with.
std::string login_word_text(std::uint16_t word);

}  // namespace velna
