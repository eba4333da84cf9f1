// The channel of a shared-key LAN. After the key proof every frame is sealed with a key derived
// from it, one key and one frame counter per direction, so a frame that is changed, replayed,
// dropped or put out of order fails to open and ends the connection.
#pragma once
#include <array>
#include <cstdint>

#include "velna/peer/key.h"
#include "velna/peer/peer_channel.h"
#include "velna/peer/peer_wire.h"

namespace velna {

class sealed_channel final : public peer_channel {
public:
    using session_key = std::array<std::uint8_t, 32>;

    // The keys of the conversation that h and the answerer's nonce began; the asker sends with
    // the first and the answerer with the second.
    static sealed_channel for_asker(int fd, const lan_key& key, const peer_wire::hello& h,
                                    const peer_wire::nonce& answerer_nonce);
    static sealed_channel for_answerer(int fd, const lan_key& key, const peer_wire::hello& h,
                                       const peer_wire::nonce& answerer_nonce);
    ~sealed_channel() override;
    sealed_channel(sealed_channel&& o) noexcept = default;
    sealed_channel& operator=(sealed_channel&& o) noexcept = default;

    bool send(std::uint8_t type, std::span<const std::uint8_t> payload,
              platform::frame_deadline deadline) override;
    platform::frame_status receive(platform::velna_frame& frame, platform::frame_deadline deadline) override;

private:
    sealed_channel(int fd, const session_key& send_key, const session_key& receive_key);
    int fd_ = -1;  // borrowed
    session_key send_key_{}, receive_key_{};
    std::uint64_t sent_ = 0, received_ = 0;
};

}  // namespace velna
