// The login each peer connection makes right after its handshake: this node's user, and its
// password there when [logins] gives one.
#pragma once
#include <cstdint>
#include <string>

#include "velna/peer/login_answers.h"
#include "velna/peer/peer_node.h"

namespace velna {

class peer_connection;

// Sends the login on a connection just proven to peer_id: 0 when the exchange went through,
// whatever the login's answer, which is kept with its reason for `velna status` and logged
// when it changes.
std::uint16_t log_in_at(const peer_node& node, const std::string& peer_id, peer_connection& c);

// "INVALID PASSWORD": the name of the word a login was refused with.
std::string login_word_name(std::uint16_t word);
// The same and its code: "INVALID PASSWORD (03h)".
std::string login_word_text(std::uint16_t word);
// The same and the reason the superstation gave, if any: "LOGIN SECURITY FAILURE (07h): too
// many failed logins, try again in 10 s".
std::string login_refusal_text(const login_answers::answer& a);

}  // namespace velna
