#include "velna/peer/peer_pool.h"

#include <algorithm>
#include <iterator>

#include "platform/link/velna_errors.h"
#include "velna/base/log.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_login.h"
#include "velna/peer/peer_wire.h"
#include "velna/peer/peer_node.h"

namespace velna {

using namespace platform::velna_errors;

peer_pool::peer_pool(std::chrono::milliseconds idle_limit) : idle_limit_(idle_limit) {}

peer_pool::~peer_pool() {
    {
        std::lock_guard g(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

std::unique_ptr<peer_connection> peer_pool::take(const peer_node& node, const std::string& peer_id,
                                                 std::uint16_t& error, std::string* why,
                                                 bool* kept) {
    error = 0;
    if (kept) *kept = false;
    for (;;) {
        std::unique_ptr<peer_connection> last;
        bool fresh = false;
        {
            std::lock_guard g(mu_);
            auto it = idle_.find(peer_id);
            if (it == idle_.end() || it->second.empty()) break;
            fresh = std::chrono::steady_clock::now() - it->second.back().since < idle_limit_;
            last = std::move(it->second.back().connection);
            it->second.pop_back();
        }
        // One past its time (the sweeper's any moment now), or that the peer has closed
        // meanwhile, is closed here, outside the lock.
        if (fresh && last->idle_and_open()) {
            if (kept) *kept = true;
            return last;
        }
    }
    auto c = std::make_unique<peer_connection>();
    c->opened_after_clears = clears();
    error = c->open(node, peer_id);
    if (why) *why = c->failure();
    if (error) return nullptr;
    return c;
}

std::uint64_t peer_pool::clears() const {
    std::lock_guard g(mu_);
    return clears_;
}

void peer_pool::clear() {
    std::map<std::string, idle_list> gone;  // closed once the lock is let go
    std::lock_guard g(mu_);
    gone.swap(idle_);
    ++clears_;
}

void peer_pool::give_back(const std::string& peer_id, std::unique_ptr<peer_connection> c) {
    if (!c || !c->is_open()) return;
    std::unique_ptr<peer_connection> surplus;  // closed once the lock is let go
    std::lock_guard g(mu_);
    auto& kept = idle_[peer_id];
    if (stopping_ || kept.size() >= peer_idle_per_peer || c->opened_after_clears != clears_) {
        surplus = std::move(c);
        return;
    }
    kept.push_back({std::move(c), std::chrono::steady_clock::now()});
    if (!sweeper_.joinable()) sweeper_ = std::thread([this] { sweep(); });
    wake_.notify_one();
}

void peer_pool::forget(const std::string& peer_id) {
    idle_list gone;
    {
        std::lock_guard g(mu_);
        if (auto it = idle_.find(peer_id); it != idle_.end()) gone.swap(it->second);
    }
}

void peer_pool::sweep() {
    std::unique_lock l(mu_);
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        idle_list expired;
        for (auto& entry : idle_) {
            idle_list& list = entry.second;
            // The oldest first: each was given back after the one before it.
            auto young = list.begin();
            while (young != list.end() && now - young->since >= idle_limit_) ++young;
            std::move(list.begin(), young, std::back_inserter(expired));
            list.erase(list.begin(), young);
            if (!list.empty()) next = std::min(next, list.front().since + idle_limit_);
        }
        if (!expired.empty()) {
            l.unlock();
            expired.clear();
            l.lock();
            continue;
        }
        if (next == std::chrono::steady_clock::time_point::max())
            wake_.wait(l);
        else
            wake_.wait_until(l, next);
    }
}

peer_lease::peer_lease(const peer_node& node, const std::string& peer_id) : node_(node), peer_id_(peer_id) {
    c_ = node.pool.take(node, peer_id, error_, &why_, &kept_);
}

peer_lease::~peer_lease() {
    if (c_) node_.pool.give_back(peer_id_, std::move(c_));
}

std::unique_ptr<peer_connection> peer_lease::release() {
    return std::move(c_);
}

std::uint16_t peer_lease::exchange(resend when, std::uint8_t type,
                                   std::span<const std::uint8_t> payload,
                                   std::vector<std::uint8_t>& answer) {
    if (!c_) return error_;
    std::uint16_t e = c_->exchange(type, payload, answer);
    // The superstation's logoff time-out passed while the connection was kept: nothing was
    // done, so the node logs in again with its stored password and asks once more.
    if (!e && type != peer_wire::msg_status && peer_wire::answer_word(answer) == err_not_logged_in) {
        if ((e = log_in_at(node_, peer_id_, *c_))) return e;
        return c_->exchange(type, payload, answer);
    }
    const request_loss loss = c_->loss();
    const bool again =
        loss == request_loss::unsent || (when == resend::safe && loss == request_loss::unanswered);
    if (!e || !kept_ || !again) return e;
    // A peer that restarted unseen (its goodbye lost on the way) answers a kept connection
    // with a reset: the others kept to it are as dead.
    log_line(node_.prof.node_id,
             "peer " + peer_id_ +
                 ": its kept connection had ended; the request goes again on a new one");
    node_.pool.forget(peer_id_);
    kept_ = false;
    c_ = std::make_unique<peer_connection>();
    c_->opened_after_clears = node_.pool.clears();
    if ((error_ = c_->open(node_, peer_id_))) return error_;
    return c_->exchange(type, payload, answer);
}

}  // namespace velna
