// The answering side of a peer connection: the handshake, then one request after another until
// the other end goes or breaks the protocol. What the requests mean is the node's: it hands the
// loop one peer_requests per proven connection.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/link/velna_frame.h"
#include "velna/peer/peer_handshake.h"
#include "velna/peer/peer_node.h"

namespace velna {

// The requests of one proven peer; it lives as long as the connection.
class peer_requests {
  public:
    virtual ~peer_requests() = default;
    // The answer to one request; false when the request is malformed, which drops the peer.
    virtual bool answer(const platform::velna_frame& f, std::vector<std::uint8_t>& out) = 0;
    // A capture holds the connection: it may pause as long as its program likes.
    virtual bool capturing() const = 0;
};

// Makes the requests of a peer whose handshake proved (pinned) or, on a shared-key LAN,
// claimed id.
using peer_requests_maker =
    std::function<std::unique_ptr<peer_requests>(const std::string& id, bool pinned)>;

// Another node over TCP; remote names it in the log. progress follows its handshake, which must
// end within the peer timeout and handshake_limit. The caller owns fd and closes it after this
// returns.
void serve_peer(const peer_node& node, int fd, const std::string& remote,
                handshake_progress& progress, const peer_requests_maker& make);

}  // namespace velna
