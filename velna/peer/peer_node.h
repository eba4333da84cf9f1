// A node as its link to the other nodes sees it: who it is, the keys it proves itself with, its
// password at each superstation and the connections it keeps. Set up at start and only read
// afterwards, so the connection threads share it without locks; what changes while the node
// runs keeps its own lock, named beside it.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dos/clock.h"
#include "velna/base/log_limit.h"
#include "velna/base/profile.h"
#include "velna/peer/identity.h"
#include "velna/peer/key.h"
#include "velna/peer/login_answers.h"
#include "velna/peer/login_password.h"
#include "velna/peer/peer_pool.h"

namespace velna {

struct peer_node {
    profile prof;
    lan_key key;                              // meaningful only when prof.key_file is set
    std::unique_ptr<node_identity> identity;  // when prof.identity_file is set
    platform::dos_clock clock;                // the node's own clock, as VN_CLOCK
    // How the superstations answered this node's logins; it keeps its own lock.
    mutable login_answers login_results;
    // For what strangers can make us log; it keeps its own lock.
    std::unique_ptr<log_limiter> refusals = std::make_unique<log_limiter>();
    // One handshake at a time to each peer: a burst of prints opens its connections one after
    // another, never more at once than the peer lets one host try. Each mutex guards nothing
    // but the handshake it serialises.
    std::map<std::string, std::unique_ptr<std::mutex>> handshakes;
    // Proven connections kept for the next request to each peer; it keeps its own lock.
    mutable peer_pool pool{std::chrono::milliseconds(prof.peer_idle_ms)};
    // This node's user's password at each superstation of [logins], read at start and again
    // when a file changes; it keeps its own lock. After the pool: its watch, which drops the
    // pool's connections when a password changes, ends first.
    mutable login_passwords passwords;
    // Set once the node has begun to stop: a connection that ends now was not ended by its
    // program.
    mutable std::atomic<bool> stopping{false};

    explicit peer_node(profile p) : prof(std::move(p)), clock(prof.clock) {
        for (const auto& entry : prof.peers)
            handshakes[entry.first] = std::make_unique<std::mutex>();
    }
};

}  // namespace velna
