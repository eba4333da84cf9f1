// The connections a running node serves: each on a thread of its own while it lasts (threads
// are kept for later connections), admitted by the rules of its kind (a program by its
// account, a peer by the slots left for its kind and address).
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "velna/connection_threads.h"
#include "velna/node/node_state.h"
#include "velna/peer/peer_handshake.h"

namespace velna {

// Threads kept idle for the next connections: enough for a burst of prints and requests; those
// of a larger burst wait a minute for the next one.
inline constexpr std::size_t kept_idle_threads = 32;
inline constexpr std::chrono::milliseconds idle_thread_linger = std::chrono::minutes(1);

struct connection {
    int fd = -1;
    bool local = false;
    std::string host;  // a peer's address without its port
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    // Set by its thread once it is done with fd, which stays open until the connection is reaped.
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<handshake_progress> progress = std::make_shared<handshake_progress>();
    std::shared_ptr<std::atomic<bool>> capturing = std::make_shared<std::atomic<bool>>(false);
    bool let_go = false;  // shut down to free its slot; its thread is ending
};

// The node's running state: its listeners and the connections being served. Only the thread
// that accepts touches it; each connection's thread sees only node and its own flags.
struct daemon_state {
    node_state node;
    std::vector<std::string> local_paths;
    std::vector<int> local_fds;  // one per path
    int tcp_fd = -1;
    int signal_fd = -1;
    std::list<connection> connections;
    connection_threads threads{kept_idle_threads, idle_thread_linger};
    // After a failed accept (no descriptors left): when to listen again, and for how long the
    // next failure pauses.
    std::chrono::steady_clock::time_point accept_again{};
    int accept_pause_ms = 0;
    // When each refused account was last logged: a program asks more than once (its start-up
    // hint asks again), and the user may try again, yet one line says it.
    std::map<uid_t, std::chrono::steady_clock::time_point> refusal_logged;

    explicit daemon_state(profile p) : node(std::move(p)) {}
    // Whatever was set up is taken down again, in the reverse order, however far the start got.
    ~daemon_state();
    daemon_state(const daemon_state&) = delete;
    daemon_state& operator=(const daemon_state&) = delete;
};

// Takes one connection from listener, or pauses accepting when the process is out of
// descriptors.
void accept_one(daemon_state& d, int listener, bool local);
// Forgets the connections whose threads are done; all ends every one of them first and waits
// for their threads.
void reap(daemon_state& d, bool all);

}  // namespace velna
