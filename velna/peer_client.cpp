#include "velna/peer_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/link/velna_frame.h"
#include "velna/address.h"
#include "velna/error_words.h"
#include "velna/log.h"
#include "velna/peer_wire.h"

namespace velna {

namespace {

class socket_fd {
public:
    explicit socket_fd(int fd) : fd_(fd) {}
    ~socket_fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    socket_fd(const socket_fd&) = delete;
    socket_fd& operator=(const socket_fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// 0 once connected, else the error word.
std::uint16_t connect_by(int fd, const sockaddr_in& addr, platform::frame_deadline deadline) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return 0;
    if (errno != EINPROGRESS) return err_time_out;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return err_time_out;
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return err_time_out;
        int so_error = 0;
        socklen_t len = sizeof so_error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0 || so_error != 0)
            return err_time_out;  // refused or unreachable: the node does not answer
        return 0;
    }
}

const char* frame_fault(platform::frame_status s) {
    switch (s) {
    case platform::frame_status::bad_length: return "frame of bad length";
    case platform::frame_status::closed: return "closed the connection";
    default: return "read failed";
    }
}

}  // namespace

std::uint16_t ask_peer_status(const node_state& node, const std::string& peer_id,
                              status_block& out) {
    auto it = node.prof.peers.find(peer_id);
    sockaddr_in addr{};
    if (it == node.prof.peers.end() || !parse_address(it->second, addr)) return err_name_not_found;
    auto deadline = platform::deadline_in(std::chrono::milliseconds(node.prof.peer_timeout_ms));

    // A peer that breaks the protocol is dropped, and the log says how.
    auto broke = [&](const std::string& why) {
        log_line(node.prof.node_id, "peer " + peer_id + " at " + it->second + ": " + why + ", dropped");
        return err_network;
    };
    auto read_error = [&](platform::frame_status s) {
        return s == platform::frame_status::timeout ? err_time_out : broke(frame_fault(s));
    };

    socket_fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return err_network;
    if (std::uint16_t e = connect_by(fd.get(), addr, deadline)) return e;

    peer_wire::hello h{peer_wire::version, peer_wire::fresh_nonce(), peer_wire::name_of(node.prof.node_id)};
    if (!platform::write_frame(fd.get(), peer_wire::msg_hello, peer_wire::encode(h), deadline))
        return err_network;

    platform::velna_frame f;
    if (auto s = platform::read_frame(fd.get(), f, deadline); s != platform::frame_status::ok)
        return read_error(s);
    peer_wire::challenge c;
    if (f.type != peer_wire::msg_challenge) return broke("no challenge");
    switch (peer_wire::decode(f.payload, c)) {
    case peer_wire::decoded::ok: break;
    case peer_wire::decoded::other_version: return err_dialect;
    case peer_wire::decoded::malformed: return broke("malformed challenge");
    }
    if (!peer_wire::same_mac(c.answerer_mac, peer_wire::answerer_mac(node.key, h, c.answerer_nonce, c.answerer))) {
        log_line(node.prof.node_id, "peer " + peer_id + " at " + it->second +
                                        ": failed the key proof, dropped");
        return err_login_security;
    }
    if (peer_wire::id_of(c.answerer) != peer_id) {
        log_line(node.prof.node_id, "peer at " + it->second + " is " + peer_wire::id_of(c.answerer) +
                                        ", not " + peer_id);
        return err_name_not_found;
    }

    auto proof = peer_wire::asker_mac(node.key, h, c.answerer_nonce, c.answerer);
    if (!platform::write_frame(fd.get(), peer_wire::msg_proof, peer_wire::encode(proof), deadline) ||
        !platform::write_frame(fd.get(), peer_wire::msg_status, {}, deadline))
        return err_network;
    if (auto s = platform::read_frame(fd.get(), f, deadline); s != platform::frame_status::ok)
        return read_error(s);
    peer_wire::status_answer a;
    if (f.type != peer_wire::msg_status_answer || !peer_wire::decode(f.payload, a))
        return broke("malformed status answer");
    if (a.error != 0) return a.error;
    out = a.block;
    return 0;
}

}  // namespace velna
