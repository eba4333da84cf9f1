#include <utility>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_errors.h"
#include "velna/log.h"
#include "velna/peer_channel.h"
#include "velna/peer_handshake.h"
#include "velna/spool_service.h"
#include "velna/peer_logins.h"
#include "velna/peer_wire.h"
#include "velna/security_service.h"
#include "velna/servers.h"
#include "velna/status_block.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

// Longer than a peer keeps an idle connection for its next request, so it is the asker that
// ends it.
constexpr auto peer_kept_limit = std::chrono::seconds(120);

std::string describe(platform::frame_status s) {
    switch (s) {
    case platform::frame_status::timeout: return "no answer in time";
    case platform::frame_status::bad_length: return "frame of bad length";
    case platform::frame_status::closed: return "closed";
    default: return "read failed";
    }
}

// The answer to one request of a proven peer; false when the request is malformed. The
// connection's capture is in capture; capturing says a capture holds the connection.
// Requests that act here are decided by the connection's logins; the node's status is not.
bool answer_peer(const node_state& node, const std::string& asker, const platform::velna_frame& f,
                 engine_capture& capture, std::atomic<bool>* capturing, peer_logins& logins,
                 std::vector<std::uint8_t>& out) {
    switch (f.type) {
    case peer_wire::msg_status: {
        if (!f.payload.empty()) return false;
        peer_wire::status_answer a;
        if (!own_status_block(node, a.block)) a.error = err_internal;
        out = peer_wire::encode(a);
        return true;
    }
    case peer_wire::msg_spool: {
        peer_wire::spool_request q;
        if (!peer_wire::decode(f.payload, q)) return false;
        peer_wire::spool_answer a;
        const std::string user = peer_wire::id_of(q.port.user);
        if (!(a.error = logins.admit(user))) a.error = spool_request_here(node, {asker, user, q.port.lpt}, q.block);
        a.block = std::move(q.block);
        out = peer_wire::encode(a);
        return true;
    }
    case peer_wire::msg_capture: {
        peer_wire::port_of p;
        if (!peer_wire::decode(f.payload, p) || capture.is_open()) return false;
        const std::string user = peer_wire::id_of(p.user);
        std::uint16_t word = logins.admit(user);
        if (!word) word = capture.open({asker, user, p.lpt});
        if (capturing && capture.is_open()) capturing->store(true);
        out = peer_wire::encode_word(word);
        return true;
    }
    case peer_wire::msg_print_data: {
        peer_wire::print_data d;
        if (!peer_wire::decode(f.payload, d) || !capture.is_open()) return false;
        out = peer_wire::encode_word(capture.write(d.bytes));
        return true;
    }
    case peer_wire::msg_print_close: {
        if (!f.payload.empty() || !capture.is_open()) return false;
        out = peer_wire::encode_word(capture.end());
        if (capturing) capturing->store(false);
        return true;
    }
    case peer_wire::msg_operator: {
        peer_wire::operator_request q;
        if (!peer_wire::decode(f.payload, q)) return false;
        peer_wire::operator_answer refused;
        if ((refused.error = logins.admit_login_user())) out = peer_wire::encode(refused);
        else out = peer_wire::encode(operator_here(node, asker, q));
        return true;
    }
    default: return answer_security_request(node, logins, f, out);
    }
}

}  // namespace

void serve_peer(const node_state& node, int fd, const std::string& remote, std::atomic<bool>& proven,
                std::atomic<bool>* capturing) {
    const std::string& me = node.prof.node_id;
    auto wait = std::chrono::milliseconds(node.prof.peer_timeout_ms);
    // Until it proves the key the caller is a stranger, and anyone can make strangers.
    auto drop = [&](const std::string& why) {
        std::string line = "peer " + remote + ": " + why + ", dropped";
        if (proven.load())
            log_warning(me, line);
        else
            node.refusals->line(me, line);
    };
    auto peer = answer_handshake(node, fd, remote);
    if (!peer) return;
    peer_channel& channel = *peer->channel;
    const std::string& claimed = peer->id;
    platform::velna_frame f;
    proven.store(true);
    // A capture whose end has not come when the connection ends is cut off (its destructor).
    engine_capture capture(node);
    peer_logins logins(node, claimed);
    for (;;) {
        // A capture may pause as long as its program likes (a program printing slowly);
        // keepalive notices a peer that has vanished. Between requests a connection is kept
        // for the peer's next one, but not for ever.
        auto s = channel.receive(f, capture.is_open() ? platform::no_deadline() : platform::deadline_in(peer_kept_limit));
        if (s == platform::frame_status::closed) return;
        if (s == platform::frame_status::timeout && !capture.is_open()) return;
        if (s != platform::frame_status::ok)
            return drop(s == platform::frame_status::error ? "frame that does not open" : describe(s));
        std::vector<std::uint8_t> out;
        if (!answer_peer(node, claimed, f, capture, capturing, logins, out)) return drop("malformed request");
        if (!channel.send(f.type | peer_wire::answer_bit, out, platform::deadline_in(wait))) return drop("write failed");
    }
}

}  // namespace velna
