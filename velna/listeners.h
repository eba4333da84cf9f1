// The listening sockets of a node: the local ones for its programs, TCP for its peers.
#pragma once
#include <string>
#include <vector>

#include "velna/base/profile.h"

namespace velna {

// A velnad already answers at path.
bool live_node_at(const std::string& path);

// Where the node's programs call: the profile's node.socket, else the rule that the programs
// share (platform::velnad_socket_paths) for its unix_users. Empty with error set when there is
// no such place, or when one of them lies where the programs would not trust it.
std::vector<std::string> local_socket_paths(const profile& p, std::string& error);

// A local socket, born with mode 0600, or 0666 when other accounts may call (the daemon then
// admits them by their credentials). A stale socket file is replaced; a live daemon there, or a
// file that is no socket, is left alone and refused. Returns the fd or -1 with error set.
int listen_local(const std::string& path, bool other_accounts, std::string& error);
int listen_tcp(const std::string& address, std::string& error);

}  // namespace velna
