#include "velna/connection_threads.h"

#include <algorithm>

namespace velna {

connection_threads::~connection_threads() {
    std::unique_lock lk(mu_);
    stopping_ = true;
    for (worker* w : idle_) w->wake.notify_one();
    idle_.clear();
    for (auto& w : workers_) {
        lk.unlock();
        if (w.thread.joinable()) w.thread.join();
        lk.lock();
    }
}

void connection_threads::run(std::function<void()> job) {
    std::unique_lock lk(mu_);
    join_ended(lk);
    ++running_;
    if (!idle_.empty()) {
        worker* w = idle_.back();
        idle_.pop_back();
        w->job = std::move(job);
        w->wake.notify_one();
        return;
    }
    worker& w = workers_.emplace_back();
    w.job = std::move(job);
    w.thread = std::thread([this, &w] { work(w); });
}

void connection_threads::work(worker& w) {
    std::unique_lock lk(mu_);
    for (;;) {
        std::function<void()> job = std::move(w.job);
        w.job = nullptr;
        lk.unlock();
        job();
        // What the job held goes before the thread is counted idle.
        job = nullptr;
        lk.lock();
        if (--running_ == 0) all_done_.notify_all();
        if (stopping_ || !wait_for_job(w, lk)) break;
    }
    w.ended = true;
    ++ended_;
}

bool connection_threads::wait_for_job(worker& w, std::unique_lock<std::mutex>& held) {
    idle_.push_back(&w);
    while (!w.wake.wait_for(held, linger_, [&] { return w.job || stopping_; })) {
        if (idle_.size() <= kept_idle_) continue;
        idle_.erase(std::find(idle_.begin(), idle_.end(), &w));
        return false;
    }
    return static_cast<bool>(w.job);
}

void connection_threads::join_ended(std::unique_lock<std::mutex>& held) {
    for (auto it = workers_.begin(); ended_ > 0 && it != workers_.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        // It has left work(); join waits only for the thread's own end.
        held.unlock();
        it->thread.join();
        held.lock();
        it = workers_.erase(it);
        --ended_;
    }
}

void connection_threads::wait_all() {
    std::unique_lock lk(mu_);
    all_done_.wait(lk, [&] { return running_ == 0; });
}

std::size_t connection_threads::threads() const {
    std::lock_guard g(mu_);
    return workers_.size() - ended_;
}

}  // namespace velna
