#include "velna/peer/peer_pool.h"

#include "velna/peer/peer_client.h"
#include "velna/peer/peer_node.h"

namespace velna {

peer_pool::peer_pool() = default;
peer_pool::~peer_pool() = default;

std::unique_ptr<peer_connection> peer_pool::take(const peer_node& node, const std::string& peer_id,
                                                 std::uint16_t& error, std::string* why) {
    error = 0;
    std::uint64_t clears = 0;
    {
        std::lock_guard g(mu_);
        clears = clears_;
        auto& kept = idle_[peer_id];
        auto now = std::chrono::steady_clock::now();
        while (!kept.empty()) {
            idle last = std::move(kept.back());
            kept.pop_back();
            if (now - last.since < peer_idle_limit && last.connection->idle_and_open()) return std::move(last.connection);
        }
    }
    auto c = std::make_unique<peer_connection>();
    c->opened_after_clears = clears;
    error = c->open(node, peer_id);
    if (why) *why = c->failure();
    if (error) return nullptr;
    return c;
}

void peer_pool::give_back(const std::string& peer_id, std::unique_ptr<peer_connection> c) {
    if (!c || !c->is_open()) return;
    std::lock_guard g(mu_);
    if (c->opened_after_clears != clears_) return;
    auto& kept = idle_[peer_id];
    auto now = std::chrono::steady_clock::now();
    std::erase_if(kept, [&](const idle& i) { return now - i.since >= peer_idle_limit; });
    if (kept.size() < peer_idle_per_peer) kept.push_back({std::move(c), now});
}

void peer_pool::clear() {
    std::lock_guard g(mu_);
    idle_.clear();
    ++clears_;
}

peer_lease::peer_lease(const peer_node& node, const std::string& peer_id) : node_(node), peer_id_(peer_id) {
    c_ = node.pool.take(node, peer_id, error_, &why_);
}

peer_lease::~peer_lease() { node_.pool.give_back(peer_id_, std::move(c_)); }

}  // namespace velna
