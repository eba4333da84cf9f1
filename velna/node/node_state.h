// Everything one velnad knows, set up at start and only read afterwards, so the connection
// threads can share it without locks: the link and the security service (beneath), and a
// superstation's spool engine, which keeps its state behind its own lock.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "velna/security/security_node.h"
#include "velna/spool/engine.h"

namespace velna {

struct node_state : security_node {
    std::unique_ptr<spool::engine> spool;  // a superstation with a spool directory
    // Where the node came from and where its programs call it, for its check: the profile as it
    // was when read (its modification time in ns and its size), the local sockets.
    std::string profile_path;
    std::int64_t profile_mtime_ns = 0;
    std::int64_t profile_size = -1;
    std::vector<std::string> sockets;

    explicit node_state(profile p) : security_node(std::move(p)) {}
};

}  // namespace velna
