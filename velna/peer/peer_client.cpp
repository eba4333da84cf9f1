#include "velna/peer/peer_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/error_text.h"
#include "platform/link/velna_errors.h"
#include "platform/link/velna_frame.h"
#include "velna/base/address.h"
#include "velna/base/log.h"
#include "velna/peer/peer_handshake.h"
#include "velna/peer/peer_login.h"
#include "velna/peer/peer_pool.h"
#include "velna/peer/peer_socket.h"
#include "velna/peer/peer_wire.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

// 0 once connected, else the error word and why.
std::uint16_t connect_by(int fd, const socket_address& addr, platform::frame_deadline deadline, std::string& why) {
    if (::connect(fd, addr.get(), addr.length) == 0) return 0;
    if (errno != EINPROGRESS) {
        why = std::string("cannot connect: ") + platform::error_text(errno);
        return err_time_out;
    }
    for (;;) {
        int ms = platform::wait_ms(deadline);
        why = "no answer in time";
        if (ms == 0) return err_time_out;
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0 && platform::wait_ms(deadline) != 0) continue;
        if (r <= 0) return err_time_out;
        int so_error = 0;
        socklen_t len = sizeof so_error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0 || so_error != 0) {
            // Refused or unreachable: to the program the node does not answer.
            why = std::string("cannot connect: ") + platform::error_text(so_error ? so_error : errno);
            return err_time_out;
        }
        return 0;
    }
}

}  // namespace

peer_connection::~peer_connection() { close(); }

bool peer_connection::idle_and_open() {
    if (!channel_ || fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) != 0) {
        close();
        return false;
    }
    return true;
}

void peer_connection::close() {
    channel_.reset();  // before the socket it borrows
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// A peer that breaks the protocol is dropped, and the log says how.
std::uint16_t peer_connection::broke(const std::string& why) {
    log_warning(node_->prof.node_id, "peer " + peer_id_ + " at " + address_ + ": " + why + ", dropped");
    close();
    failure_ = why;
    return err_network;
}

std::uint16_t peer_connection::open(const peer_node& node, const std::string& peer_id) {
    close();
    node_ = &node;
    peer_id_ = peer_id;
    failure_.clear();
    auto it = node.prof.peers.find(peer_id);
    net_address where;
    if (it == node.prof.peers.end() || !parse_address(it->second.address, where)) {
        failure_ = "not in [peers]";
        return err_name_not_found;
    }
    address_ = it->second.address;
    std::unique_lock one_at_a_time(*node.handshakes.at(peer_id));
    auto deadline = platform::deadline_in(std::chrono::milliseconds(node.prof.peer_timeout_ms));
    // Every failed request says why in the log, once.
    auto fail_with = [&](std::uint16_t word, const std::string& why) {
        log_warning(node.prof.node_id, "peer " + peer_id + " at " + address_ + ": " + why);
        close();
        failure_ = why;
        return word;
    };

    std::vector<socket_address> addresses;
    std::string why;
    if (!resolve_address(where, deadline, addresses, why)) return fail_with(err_time_out, why);
    std::uint16_t e = err_time_out;
    // A name may stand for several addresses: the first that takes the connection.
    for (const auto& addr : addresses) {
        fd_ = ::socket(addr.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return fail_with(err_network, std::string("socket: ") + platform::error_text(errno));
        if (std::string bad = set_peer_socket(fd_, node.prof.peer_dead_after_s); !bad.empty())
            log_warning(node.prof.node_id, "peer " + peer_id + " at " + address_ + ": " + bad);
        if ((e = connect_by(fd_, addr, deadline, why)) == 0) break;
        ::close(fd_);
        fd_ = -1;
    }
    if (e) return fail_with(e, why);

    handshake_failure failure;
    channel_ = ask_handshake(node, fd_, peer_id, deadline, failure);
    if (!channel_) return failure.broke ? broke(failure.why) : fail_with(failure.word, failure.why);
    // The login goes with the connection: every request on it is decided by it.
    return log_in_at(node, peer_id, *this);
}

std::uint16_t peer_connection::send_request(std::uint8_t type, std::span<const std::uint8_t> payload) {
    loss_ = request_loss::other;
    if (!channel_) return err_network;
    if (!channel_->send(type, payload, platform::deadline_in(std::chrono::milliseconds(node_->prof.peer_timeout_ms)))) {
        // Reset before the request went out whole: the peer cannot have it.
        if (asked_at_ && progress_of(fd_).ended) loss_ = request_loss::unsent;
        log_warning(node_->prof.node_id, "peer " + peer_id_ + " at " + address_ + ": cannot send, dropped");
        close();
        failure_ = "write failed";
        return err_network;
    }
    loss_ = request_loss::none;
    return 0;
}

std::uint16_t peer_connection::receive_answer(std::uint8_t type, std::vector<std::uint8_t>& answer) {
    loss_ = request_loss::other;
    if (!channel_) return err_network;
    platform::velna_frame f;
    auto s = channel_->receive(f, platform::deadline_in(std::chrono::milliseconds(node_->prof.peer_timeout_ms)));
    // Closed (or reset) with not a byte of the answer come.
    if (s == platform::frame_status::closed && asked_at_ && progress_of(fd_).received == *asked_at_)
        loss_ = request_loss::unanswered;
    if (s == platform::frame_status::timeout) {
        log_warning(node_->prof.node_id, "peer " + peer_id_ + " at " + address_ + ": no answer in time");
        close();
        failure_ = "no answer in time";
        return err_time_out;
    }
    if (s != platform::frame_status::ok) return broke(peer_wire::frame_fault(s));
    if (f.type != (type | peer_wire::answer_bit)) return broke("answer of another type");
    answer = std::move(f.payload);
    failure_.clear();
    loss_ = request_loss::none;
    return 0;
}

std::uint16_t peer_connection::exchange(std::uint8_t type, std::span<const std::uint8_t> payload,
                                        std::vector<std::uint8_t>& answer) {
    if (channel_) asked_at_ = progress_of(fd_).received;
    std::uint16_t e = send_request(type, payload);
    if (!e) e = receive_answer(type, answer);
    asked_at_.reset();
    return e;
}

std::uint16_t ask_peer_status(const peer_node& node, const std::string& peer_id,
                              status_block& out) {
    std::string why;
    return ask_peer_status(node, peer_id, out, why);
}

std::uint16_t ask_peer_status(const peer_node& node, const std::string& peer_id,
                              status_block& out, std::string& why) {
    peer_lease peer(node, peer_id);
    std::uint16_t e = peer.error();
    why = peer.why();
    std::vector<std::uint8_t> payload;
    peer_wire::status_answer a;
    if (!e) {
        e = peer.exchange(resend::safe, peer_wire::msg_status, {}, payload);
        if (!e && !peer_wire::decode(payload, a)) e = peer->broke("malformed status answer");
        why = peer->failure();
    }
    if (e) return e;
    if (a.error != 0) return a.error;
    out = a.block;
    return 0;
}

}  // namespace velna
