// What a node reads at start for the security of its LAN: its user's password at each
// superstation of [logins] and, at a superstation, its security file, each watched from then on.
#pragma once
#include <string>

#include "velna/security/security_node.h"

namespace velna {

// false and why, naming the key or the file, when the node must not start. Call it with the
// signals already blocked: the file's watch runs on a thread of its own.
bool start_security(security_node& node, std::string& error);

// SIGHUP: the security file and the passwords of [logins] are read again now. What the log
// says of it.
std::string reload_security(const security_node& node);

}  // namespace velna
