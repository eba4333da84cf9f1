// The threads that serve the node's connections. A thread that ends its connection waits for
// the next one instead of ending: the TLS library keeps state for every thread that has made a
// handshake, freed only when the process ends, so a fresh thread per connection would grow the
// node with every connection. A few idle threads are kept for good; more stay idle a while for
// the next burst of connections, then end.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace velna {

class connection_threads {
  public:
    connection_threads(std::size_t kept_idle, std::chrono::milliseconds linger)
        : kept_idle_(kept_idle), linger_(linger) {}
    // Every job must have ended or be ending (wait_all); the idle threads end with it.
    ~connection_threads();
    connection_threads(const connection_threads&) = delete;
    connection_threads& operator=(const connection_threads&) = delete;

    // Runs job on an idle thread, or on a new one when none is idle.
    void run(std::function<void()> job);
    // Until no job runs.
    void wait_all();
    // Threads there are now, idle or busy.
    std::size_t threads() const;

  private:
    struct worker {
        std::function<void()> job;  // the next job, handed over while the worker is idle
        std::condition_variable wake;
        std::thread thread;
        bool ended = false;
    };
    void work(worker& w);
    // Idle until a job is handed over: false when none came in time and enough others are
    // idle, or the threads are stopping. mu_ held.
    bool wait_for_job(worker& w, std::unique_lock<std::mutex>& held);
    // Joins the workers that have ended. mu_ held.
    void join_ended(std::unique_lock<std::mutex>& held);

    const std::size_t kept_idle_;
    const std::chrono::milliseconds linger_;  // how long an idle thread beyond those waits
    mutable std::mutex mu_;  // guards every field below and each worker's job and ended
    std::list<worker> workers_;
    std::vector<worker*> idle_;
    std::size_t running_ = 0;  // jobs under way
    std::size_t ended_ = 0;    // workers that have ended and are not joined yet
    std::condition_variable all_done_;
    bool stopping_ = false;
};

}  // namespace velna
