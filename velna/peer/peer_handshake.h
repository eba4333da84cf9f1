// The opening of a peer connection (peer_wire.h tells its messages), on both sides. Either
// ends with a proven channel, or with the reason it was refused.
#pragma once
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
    std::string id;  // proven by its key when pinned; on a shared-key LAN the ID it claimed
};

// The handshake of a connection accepted from remote, within the peer timeout. Nothing when it
// was refused or dropped; each refusal is one line in the log (rate-limited: strangers can
// cause them) naming the claimed ID, the address and the reason, and the asker is told why
// where the protocol allows.
std::optional<proven_peer> answer_handshake(const peer_node& node, int fd, const std::string& remote);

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
