// A proven conversation with another node. After the handshake every frame is sealed with a
// key derived from it, one key and one frame counter per direction, so a frame that is
// changed, replayed, dropped or put out of order fails to open and ends the connection.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/link/velna_frame.h"
#include "velna/key.h"
#include "velna/peer_wire.h"

namespace velna {

class peer_channel {
public:
    using session_key = std::array<std::uint8_t, 32>;

    // The bytes one sealed frame can carry after its inner type.
    static constexpr std::size_t payload_cap = platform::velna_frame_cap - 1 - 1 - 16;

    // The keys of the conversation that h and the answerer's nonce began; the asker sends with
    // the first and the answerer with the second.
    static peer_channel for_asker(int fd, const lan_key& key, const peer_wire::hello& h,
                                  const peer_wire::nonce& answerer_nonce);
    static peer_channel for_answerer(int fd, const lan_key& key, const peer_wire::hello& h,
                                     const peer_wire::nonce& answerer_nonce);
    ~peer_channel();
    peer_channel(peer_channel&& o) noexcept = default;
    peer_channel& operator=(peer_channel&& o) noexcept = default;

    int fd() const { return fd_; }
    bool send(std::uint8_t type, std::span<const std::uint8_t> payload,
              platform::frame_deadline deadline);
    // A frame that does not open is frame_status::error.
    platform::frame_status receive(platform::velna_frame& frame, platform::frame_deadline deadline);

private:
    peer_channel(int fd, const session_key& send_key, const session_key& receive_key);
    int fd_ = -1;  // borrowed
    session_key send_key_{}, receive_key_{};
    std::uint64_t sent_ = 0, received_ = 0;
};

}  // namespace velna
