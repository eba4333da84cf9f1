// Proven connections to the peers, kept for the next request: a request takes an idle one (or
// opens one) and gives it back after its answer, so a LAN pays for a handshake once, not once
// per request. An idle connection is closed after a while, and one the peer has closed
// meanwhile is never handed out.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velna {

class peer_connection;
struct peer_node;

inline constexpr auto peer_idle_limit = std::chrono::seconds(30);
inline constexpr std::size_t peer_idle_per_peer = 8;

class peer_pool {
public:
    peer_pool();
    ~peer_pool();
    peer_pool(const peer_pool&) = delete;
    peer_pool& operator=(const peer_pool&) = delete;

    // An open connection to peer_id, or nullptr and the error word (peer_connection::open's).
    std::unique_ptr<peer_connection> take(const peer_node& node, const std::string& peer_id,
                                          std::uint16_t& error, std::string* why = nullptr);
    // A connection whose conversation is over; kept when it is still open and was opened since
    // the last clear.
    void give_back(const std::string& peer_id, std::unique_ptr<peer_connection> c);
    // Drops every connection kept, and each one in use now once it is given back: they logged in
    // with what this node held before (a password since changed).
    void clear();

private:
    struct idle {
        std::unique_ptr<peer_connection> connection;
        std::chrono::steady_clock::time_point since;
    };
    std::mutex mu_;  // guards idle_ and clears_
    std::map<std::string, std::vector<idle>> idle_;
    std::uint64_t clears_ = 0;
};

// A connection taken from the node's pool for one conversation, given back at its end.
class peer_lease {
public:
    peer_lease(const peer_node& node, const std::string& peer_id);
    ~peer_lease();
    peer_lease(const peer_lease&) = delete;
    peer_lease& operator=(const peer_lease&) = delete;

    // 0 when the connection is open, else the error word of its open.
    std::uint16_t error() const { return error_; }
    const std::string& why() const { return why_; }
    peer_connection& operator*() const { return *c_; }
    peer_connection* operator->() const { return c_.get(); }

private:
    const peer_node& node_;
    std::string peer_id_;
    std::unique_ptr<peer_connection> c_;
    std::uint16_t error_ = 0;
    std::string why_;
};

}  // namespace velna
