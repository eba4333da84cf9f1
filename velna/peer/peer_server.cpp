#include "velna/peer/peer_server.h"

#include <chrono>

#include "velna/base/log.h"
#include "velna/peer/peer_channel.h"
#include "velna/peer/peer_handshake.h"
#include "velna/peer/peer_socket.h"
#include "velna/peer/peer_wire.h"

namespace velna {

namespace {

// Longer than a peer keeps an idle connection for its next request, so it is the asker that
// ends it.
constexpr auto peer_kept_limit = std::chrono::seconds(120);

std::string describe(platform::frame_status s) {
    switch (s) {
        case platform::frame_status::timeout:
            return "no answer in time";
        case platform::frame_status::bad_length:
            return "frame of bad length";
        case platform::frame_status::closed:
            return "closed";
        default:
            return "read failed";
    }
}

}  // namespace

void serve_peer(const peer_node& node, int fd, const std::string& remote,
                handshake_progress& progress, const peer_requests_maker& make) {
    const std::string& me = node.prof.node_id;
    auto wait = std::chrono::milliseconds(node.prof.peer_timeout_ms);
    // Until it proves the key the caller is a stranger, and anyone can make strangers.
    auto drop = [&](const std::string& why) {
        std::string line = "peer " + remote + ": " + why + ", dropped";
        if (progress.proven.load())
            log_warning(me, line);
        else
            node.refusals->line(me, line);
    };
    auto peer = answer_handshake(node, fd, remote, &progress);
    if (!peer) return;
    peer_channel& channel = *peer->channel;
    platform::velna_frame f;
    progress.proven.store(true);
    // A capture whose end has not come when the connection ends is cut off when requests goes.
    std::unique_ptr<peer_requests> requests = make(peer->id, peer->pinned);
    for (;;) {
        // A capture may pause as long as its program likes (a program printing slowly);
        // keepalive notices a peer that has vanished. Between requests a connection is kept
        // for the peer's next one, but not for ever.
        const bool capturing = requests->capturing();
        auto s = channel.receive(
            f, capturing ? platform::no_deadline() : platform::deadline_in(peer_kept_limit));
        if (s == platform::frame_status::closed) return;
        if (s == platform::frame_status::timeout && !capturing) return;
        // A link gone silent ends in a read error too: the kernel has given up on it.
        if (s == platform::frame_status::error && progress_of(fd).ended)
            return drop("link lost (no answer from its host)");
        if (s != platform::frame_status::ok)
            return drop(s == platform::frame_status::error ? "frame that does not open"
                                                           : describe(s));
        std::vector<std::uint8_t> out;
        if (!requests->answer(f, out)) return drop("malformed request");
        if (!channel.send(f.type | peer_wire::answer_bit, out, platform::deadline_in(wait)))
            return drop("write failed");
        // A chunk's room is given back once it is stored: a print that pauses, and a connection
        // kept for the next request, hold none.
        std::vector<std::uint8_t>().swap(f.payload);
    }
}

}  // namespace velna
