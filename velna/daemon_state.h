// The connections a running node serves: each on a thread of its own, admitted by the rules of
// its kind (a program by its account, a peer by the slots left for its kind and address).
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "velna/node/node_state.h"

namespace velna {

struct connection {
    int fd = -1;
    bool local = false;
    std::string host;  // a peer's address without its port
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> proven = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> capturing = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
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
// Joins the connections whose threads are done; all ends every one of them first.
void reap(daemon_state& d, bool all);

}  // namespace velna
