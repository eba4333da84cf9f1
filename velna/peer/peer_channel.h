// A proven conversation with another node: frames sent and received, each with a deadline.
// Two kinds: sealed with keys derived from the shared LAN key (sealed_channel.h), or TLS 1.3
// between pinned identities (tls_channel.h). Code above this does not know which it holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/link/velna_frame.h"

namespace velna {

class peer_channel {
public:
    // The bytes one frame can carry after its inner type, in either kind.
    static constexpr std::size_t payload_cap = platform::velna_frame_cap - 1 - 1 - 16;

    virtual ~peer_channel() = default;
    virtual bool send(std::uint8_t type, std::span<const std::uint8_t> payload,
                      platform::frame_deadline deadline) = 0;
    // A frame that does not open is frame_status::error.
    virtual platform::frame_status receive(platform::velna_frame& frame, platform::frame_deadline deadline) = 0;
};

}  // namespace velna
