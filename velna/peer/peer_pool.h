// Proven connections to the peers, kept for the next request: a request takes an idle one (or
// opens one) and gives it back after its answer, so a LAN pays for a handshake once, not once
// per request. The pool closes an idle connection after the profile's peer_idle_ms whether or
// not another request comes (before the answering side, which keeps one longer, gives up on
// it), and a connection the peer has closed meanwhile is never handed out.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace velna {

class peer_connection;
struct peer_node;

inline constexpr std::size_t peer_idle_per_peer = 8;

// Whether a request may go again on a new connection when the kept one it went on turns out
// dead. Every request may when it cannot have reached the peer (its write failed on a reset
// connection); a safe one also when the connection closed before any byte of its answer,
// because doing it twice does no harm (it only reads, or what it did goes with the connection).
// A request the peer may have carried out is sent once.
enum class resend { safe, once };

class peer_pool {
public:
    explicit peer_pool(std::chrono::milliseconds idle_limit);
    ~peer_pool();
    peer_pool(const peer_pool&) = delete;
    peer_pool& operator=(const peer_pool&) = delete;

    // An open connection to peer_id, or nullptr and the error word (peer_connection::open's).
    // kept, when given, says whether it is one that served an earlier request.
    std::unique_ptr<peer_connection> take(const peer_node& node, const std::string& peer_id,
                                          std::uint16_t& error, std::string* why = nullptr,
                                          bool* kept = nullptr);
    // A connection whose conversation is over; kept when it is still open.
    void give_back(const std::string& peer_id, std::unique_ptr<peer_connection> c);
    // Closes the idle connections to peer_id: one of them was found dead, and so are the
    // others when the peer has restarted.
    void forget(const std::string& peer_id);
    // Drops every connection kept, and each one in use now once it is given back: they logged in
    // with what this node held before (a password since changed).
    void clear();
    // How often the pool has been cleared: a connection opened before the last clear is not kept.
    std::uint64_t clears() const;

private:
    struct idle {
        std::unique_ptr<peer_connection> connection;
        std::chrono::steady_clock::time_point since;
    };
    using idle_list = std::vector<idle>;
    // Closes what has been idle for idle_limit_, until the pool goes.
    void sweep();

    const std::chrono::milliseconds idle_limit_;
    // mu_ guards idle_, clears_, stopping_ and the start of sweeper_. A connection is never opened or
    // closed while it is held: a TLS goodbye is a network write. What leaves idle_ is closed
    // after the lock is let go.
    mutable std::mutex mu_;
    std::condition_variable wake_;  // a connection kept, or the pool going
    std::map<std::string, idle_list> idle_;
    std::uint64_t clears_ = 0;
    bool stopping_ = false;
    std::thread sweeper_;  // started with the first connection kept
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

    // One request and its answer, as peer_connection::exchange; sent again, once, on a new
    // connection when the kept one turns out dead and when says it may be.
    std::uint16_t exchange(resend when, std::uint8_t type, std::span<const std::uint8_t> payload,
                           std::vector<std::uint8_t>& answer);
    // The connection itself, for a conversation that outlives the lease (a capture); nothing is
    // given back then.
    std::unique_ptr<peer_connection> release();

private:
    const peer_node& node_;
    std::string peer_id_;
    std::unique_ptr<peer_connection> c_;
    bool kept_ = false;
    std::uint16_t error_ = 0;
    std::string why_;
};

}  // namespace velna
