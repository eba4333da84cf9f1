// One connection each, run on its own thread until the other end goes or breaks the protocol.
// The caller owns fd and closes it after the thread ends.
#pragma once
#include <atomic>
#include <string>

#include "velna/node/node_state.h"
#include "velna/peer/peer_handshake.h"

namespace velna {

// A program of this node on the local socket (its user id already checked).
void serve_local(const node_state& node, int fd);
// Another node over TCP, its requests answered by this node; remote names it in the log.
// progress follows its handshake, which must end within the peer timeout and handshake_limit.
// capturing, when given, is set while a capture holds the connection (captures do not take the
// slots requests need).
void serve_peer(const node_state& node, int fd, const std::string& remote, handshake_progress& progress,
                std::atomic<bool>* capturing = nullptr);

}  // namespace velna
