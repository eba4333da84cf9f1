// Everything one velnad knows, set up at start and only read afterwards, so the connection
// threads can share it without locks. The spool engine keeps its own state behind its own lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "velna/identity.h"
#include "velna/key.h"
#include "velna/log_limit.h"
#include "velna/login_password.h"
#include "velna/login_table.h"
#include "velna/peer_pool.h"
#include "velna/profile.h"
#include "velna/spool/engine.h"

namespace velna {

class security_rules;

struct node_state {
    profile prof;
    lan_key key;               // meaningful only when prof.key_file is set
    std::unique_ptr<node_identity> identity;  // when prof.identity_file is set
    platform::dos_clock clock;  // the node's own clock, as VN_CLOCK
    std::unique_ptr<spool::engine> spool;  // a superstation with a spool directory
    // A superstation's security file (security_file), read again while the node runs; it keeps
    // its own lock. Without it the node serves everyone as its profile says.
    std::shared_ptr<security_rules> security;
    // This node's user's password at each superstation of [logins], read at start.
    std::map<std::string, login_password> passwords;
    // Who is logged in here; how the superstations answered this node's logins.
    mutable login_table logins;
    mutable login_answers login_results;
    // For what strangers can make us log; it keeps its own lock.
    std::unique_ptr<log_limiter> refusals = std::make_unique<log_limiter>();
    // One handshake at a time to each peer: a burst of prints opens its connections one after
    // another, never more at once than the peer lets one host try.
    std::map<std::string, std::unique_ptr<std::mutex>> handshakes;
    // Proven connections kept for the next request to each peer; it keeps its own lock.
    mutable peer_pool pool;
    // Set once the node has begun to stop: a connection that ends now was not ended by its
    // program.
    mutable std::atomic<bool> stopping{false};
    // Where the node came from and where its programs call it, for its check: the profile as it
    // was when read (its modification time in ns and its size), the local sockets.
    std::string profile_path;
    std::int64_t profile_mtime_ns = 0;
    std::int64_t profile_size = -1;
    std::vector<std::string> sockets;

    explicit node_state(profile p) : prof(std::move(p)), clock(prof.clock) {
        for (const auto& entry : prof.peers) handshakes[entry.first] = std::make_unique<std::mutex>();
    }
};

}  // namespace velna
