// The two listening sockets of a node: the local one for its programs, TCP for its peers.
#pragma once
#include <string>

namespace velna {

// A local socket of mode 0600. A stale socket file is replaced; a live daemon there, or a
// file that is no socket, is left alone and refused. Returns the fd or -1 with error set.
// A velnad already answers at path.
bool live_node_at(const std::string& path);

int listen_local(const std::string& path, std::string& error);
int listen_tcp(const std::string& address, std::string& error);

}  // namespace velna
