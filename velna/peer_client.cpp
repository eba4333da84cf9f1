#include "velna/peer_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/link/velna_frame.h"
#include "velna/address.h"
#include "platform/link/velna_errors.h"
#include "velna/log.h"
#include "velna/peer_wire.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

// 0 once connected, else the error word and why.
std::uint16_t connect_by(int fd, const sockaddr_in& addr, platform::frame_deadline deadline, std::string& why) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return 0;
    if (errno != EINPROGRESS) {
        why = std::string("cannot connect: ") + std::strerror(errno);
        return err_time_out;
    }
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        why = "no answer in time";
        if (left.count() <= 0) return err_time_out;
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return err_time_out;
        int so_error = 0;
        socklen_t len = sizeof so_error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0 || so_error != 0) {
            // Refused or unreachable: to the program the node does not answer.
            why = std::string("cannot connect: ") + std::strerror(so_error ? so_error : errno);
            return err_time_out;
        }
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

peer_connection::~peer_connection() { close(); }

void peer_connection::close() {
    channel_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// A peer that breaks the protocol is dropped, and the log says how.
std::uint16_t peer_connection::broke(const std::string& why) {
    log_warning(node_->prof.node_id, "peer " + peer_id_ + " at " + address_ + ": " + why + ", dropped");
    close();
    return err_network;
}

std::uint16_t peer_connection::open(const node_state& node, const std::string& peer_id) {
    close();
    node_ = &node;
    peer_id_ = peer_id;
    auto it = node.prof.peers.find(peer_id);
    sockaddr_in addr{};
    if (it == node.prof.peers.end() || !parse_address(it->second, addr)) return err_name_not_found;
    address_ = it->second;
    std::unique_lock one_at_a_time(*node.handshakes.at(peer_id));
    auto deadline = platform::deadline_in(std::chrono::milliseconds(node.prof.peer_timeout_ms));
    // Every failed request says why in the log, once.
    auto fail_with = [&](std::uint16_t word, const std::string& why) {
        log_warning(node.prof.node_id, "peer " + peer_id + " at " + address_ + ": " + why);
        close();
        return word;
    };
    auto read_error = [&](platform::frame_status s) {
        if (s != platform::frame_status::timeout) return broke(frame_fault(s));
        return fail_with(err_time_out, "no answer in time");
    };
    auto fail = [&](std::uint16_t word) {
        close();
        return word;
    };

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return err_network;
    // Requests are small frames answered at once: never let one wait for a delayed ACK.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string why;
    if (std::uint16_t e = connect_by(fd_, addr, deadline, why)) return fail_with(e, why);

    peer_wire::hello h{peer_wire::version, peer_wire::fresh_nonce(), peer_wire::name_of(node.prof.node_id)};
    if (!platform::write_frame(fd_, peer_wire::msg_hello, peer_wire::encode(h), deadline))
        return fail(err_network);

    platform::velna_frame f;
    if (auto s = platform::read_frame(fd_, f, deadline); s != platform::frame_status::ok)
        return read_error(s);
    peer_wire::challenge c;
    if (f.type != peer_wire::msg_challenge) return broke("no challenge");
    switch (peer_wire::decode(f.payload, c)) {
    case peer_wire::decoded::ok: break;
    case peer_wire::decoded::other_version:
        return fail_with(err_dialect, "speaks protocol version " + std::to_string(c.version));
    case peer_wire::decoded::malformed: return broke("malformed challenge");
    }
    if (!peer_wire::same_mac(c.answerer_mac, peer_wire::answerer_mac(node.key, h, c.answerer_nonce, c.answerer))) {
        log_warning(node.prof.node_id, "peer " + peer_id + " at " + address_ + ": failed the key proof, dropped");
        return fail(err_login_security);
    }
    if (peer_wire::id_of(c.answerer) != peer_id) {
        log_warning(node.prof.node_id, "peer at " + address_ + " is " + peer_wire::id_of(c.answerer) +
                                        ", not " + peer_id);
        return fail(err_name_not_found);
    }
    auto proof = peer_wire::asker_mac(node.key, h, c.answerer_nonce, c.answerer);
    if (!platform::write_frame(fd_, peer_wire::msg_proof, peer_wire::encode(proof), deadline))
        return fail(err_network);
    channel_.emplace(peer_channel::for_asker(fd_, node.key, h, c.answerer_nonce));
    return 0;
}

std::uint16_t peer_connection::send_request(std::uint8_t type, std::span<const std::uint8_t> payload) {
    if (!channel_) return err_network;
    if (!channel_->send(type, payload, platform::deadline_in(std::chrono::milliseconds(node_->prof.peer_timeout_ms)))) {
        log_warning(node_->prof.node_id, "peer " + peer_id_ + " at " + address_ + ": cannot send, dropped");
        close();
        return err_network;
    }
    return 0;
}

std::uint16_t peer_connection::receive_answer(std::uint8_t type, std::vector<std::uint8_t>& answer) {
    if (!channel_) return err_network;
    platform::velna_frame f;
    auto s = channel_->receive(f, platform::deadline_in(std::chrono::milliseconds(node_->prof.peer_timeout_ms)));
    if (s == platform::frame_status::timeout) {
        log_warning(node_->prof.node_id, "peer " + peer_id_ + " at " + address_ + ": no answer in time");
        close();
        return err_time_out;
    }
    if (s == platform::frame_status::error) return broke("frame that does not open");
    if (s != platform::frame_status::ok) return broke(frame_fault(s));
    if (f.type != (type | peer_wire::answer_bit)) return broke("answer of another type");
    answer = std::move(f.payload);
    return 0;
}

std::uint16_t peer_connection::exchange(std::uint8_t type, std::span<const std::uint8_t> payload,
                                        std::vector<std::uint8_t>& answer) {
    if (std::uint16_t e = send_request(type, payload)) return e;
    return receive_answer(type, answer);
}

std::uint16_t ask_peer_status(const node_state& node, const std::string& peer_id,
                              status_block& out) {
    peer_connection peer;
    if (std::uint16_t e = peer.open(node, peer_id)) return e;
    std::vector<std::uint8_t> payload;
    if (std::uint16_t e = peer.exchange(peer_wire::msg_status, {}, payload)) return e;
    peer_wire::status_answer a;
    if (!peer_wire::decode(payload, a)) return peer.broke("malformed status answer");
    if (a.error != 0) return a.error;
    out = a.block;
    return 0;
}

}  // namespace velna
