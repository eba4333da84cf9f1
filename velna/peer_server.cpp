#include <algorithm>

#include "platform/link/velna_frame.h"
#include "velna/error_words.h"
#include "velna/log.h"
#include "velna/peer_wire.h"
#include "velna/servers.h"
#include "velna/status_block.h"

namespace velna {

namespace {

std::string describe(platform::frame_status s) {
    switch (s) {
    case platform::frame_status::timeout: return "no answer in time";
    case platform::frame_status::bad_length: return "frame of bad length";
    case platform::frame_status::closed: return "closed";
    default: return "read failed";
    }
}

}  // namespace

void serve_peer(const node_state& node, int fd, const std::string& remote) {
    const std::string& me = node.prof.node_id;
    auto wait = std::chrono::milliseconds(node.prof.peer_timeout_ms);
    auto drop = [&](const std::string& why) { log_line(me, "peer " + remote + ": " + why + ", dropped"); };

    platform::velna_frame f;
    if (auto s = platform::read_frame(fd, f, platform::deadline_in(wait)); s != platform::frame_status::ok)
        return drop(describe(s));
    peer_wire::hello h;
    if (f.type != peer_wire::msg_hello) return drop("no greeting");
    peer_wire::challenge c{peer_wire::version, {}, peer_wire::name_of(me), {}};
    switch (peer_wire::decode(f.payload, h)) {
    case peer_wire::decoded::ok: break;
    case peer_wire::decoded::other_version:
        // Say which version we speak, so the asker can report it, then part.
        platform::write_frame(fd, peer_wire::msg_challenge, peer_wire::encode(c), platform::deadline_in(wait));
        return drop("speaks protocol version " + std::to_string(h.version));
    case peer_wire::decoded::malformed: return drop("malformed greeting");
    }
    c.answerer_nonce = peer_wire::fresh_nonce();
    c.answerer_mac = peer_wire::answerer_mac(node.key, h, c.answerer_nonce, c.answerer);
    if (!platform::write_frame(fd, peer_wire::msg_challenge, peer_wire::encode(c), platform::deadline_in(wait)))
        return drop("write failed");

    if (auto s = platform::read_frame(fd, f, platform::deadline_in(wait)); s != platform::frame_status::ok)
        return drop(describe(s));
    peer_wire::mac proof{};
    std::string claimed = peer_wire::id_of(h.asker);
    if (f.type != peer_wire::msg_proof || !peer_wire::decode(f.payload, proof)) return drop("malformed proof");
    if (!peer_wire::same_mac(proof, peer_wire::asker_mac(node.key, h, c.answerer_nonce, c.answerer)))
        return drop("(says it is " + claimed + ") failed the key proof");

    for (;;) {
        auto s = platform::read_frame(fd, f, platform::deadline_in(wait));
        if (s == platform::frame_status::closed) return;
        if (s != platform::frame_status::ok) return drop(describe(s));
        if (f.type != peer_wire::msg_status || !f.payload.empty()) return drop("malformed request");
        peer_wire::status_answer a;
        if (!own_status_block(node, a.block)) a.error = err_internal;
        if (!platform::write_frame(fd, peer_wire::msg_status_answer, peer_wire::encode(a), platform::deadline_in(wait)))
            return drop("write failed");
    }
}

}  // namespace velna
