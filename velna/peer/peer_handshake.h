// The opening of a peer connection (peer_wire.h tells its messages), on both sides. Either
// ends with a proven channel, or with the reason it was refused.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/link/velna_frame.h"
#include "velna/peer/peer_channel.h"
#include "velna/peer/peer_node.h"

namespace velna {

// What the answering side hands its request loop.
struct proven_peer {
    std::unique_ptr<peer_channel> channel;
    std::string id;       // proven by its key when pinned; on a shared-key LAN the ID it claimed
    bool pinned = false;  // it proved the identity this node pins for id
};

// The longest an accepted connection has to prove itself, whatever the peer timeout: a TLS
// handshake on a LAN takes milliseconds, and a stranger holds its slot no longer than this.
inline constexpr std::chrono::milliseconds handshake_limit{2000};

// How far an accepted connection's handshake has come, for the slots it holds: its own thread
// sets it, the accepting thread reads it.
struct handshake_progress {
    // Its greeting names a node of [peers] with the proof that entry asks for: that node, or
    // someone claiming to be it, but no silent stranger.
    std::atomic<bool> greeted{false};
    std::atomic<bool> proven{false};  // it proved its pinned identity or the shared key
};

// The handshake of a connection accepted from remote, within the peer timeout and
// handshake_limit. Nothing when it was refused or dropped; each refusal is one line in the log
// (rate-limited: strangers can cause them) naming the claimed ID, the address and the reason,
// and the asker is told why where the protocol allows. progress, when given, learns the
// greeting.
std::optional<proven_peer> answer_handshake(const peer_node& node, int fd, const std::string& remote,
                                            handshake_progress* progress = nullptr);

struct handshake_failure {
    std::uint16_t word = 0;  // the error word for the program
    std::string why;         // for the log and the operator
    bool broke = false;      // the peer broke the protocol
};

// The handshake with peer_id on a connection just made to it, before the deadline: the
// answerer proves the identity pinned for peer_id, or the shared key, and that it is peer_id.
std::unique_ptr<peer_channel> ask_handshake(const peer_node& node, int fd, const std::string& peer_id,
                                            platform::frame_deadline deadline, handshake_failure& failure);

}  // namespace velna
