// The channel between two nodes that pin each other: TLS 1.3 on the peer connection, each side
// showing its raw public key (RFC 7250) and proving it holds the private key, with a fresh
// key exchange per connection, so a recorded conversation stays closed even to whoever later
// steals a key. Which key is the right one is the pin's business (peer_handshake.h): the
// channel only tells whose key it proved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "velna/peer/identity.h"
#include "velna/peer/peer_channel.h"

struct gnutls_session_int;

namespace velna {

class tls_channel final : public peer_channel {
public:
    enum class role { asker, answerer };

    struct failure {
        std::string why;         // for the log
        bool timed_out = false;  // the deadline passed
    };

    // The whole TLS handshake on fd, before the deadline; null on failure.
    static std::unique_ptr<tls_channel> open(int fd, role r, const node_identity& me,
                                             platform::frame_deadline deadline, failure& fault);
    ~tls_channel() override;
    tls_channel(const tls_channel&) = delete;
    tls_channel& operator=(const tls_channel&) = delete;

    // The digest of the key the other node proved it holds.
    const identity_digest& peer() const { return peer_; }
    // That key gives the pin: from now on a frame may be as large as any peer's. Until then a
    // key that anyone can make sends no more than a handshake frame, and a longer one is
    // refused before its body is read.
    void pin_checked() { frame_cap_ = platform::velna_frame_cap; }

    bool send(std::uint8_t type, std::span<const std::uint8_t> payload,
              platform::frame_deadline deadline) override;
    platform::frame_status receive(platform::velna_frame& frame, platform::frame_deadline deadline) override;

    // The transport under the TLS library: the borrowed socket and the deadline of the
    // operation under way.
    struct transport {
        int fd = -1;
        gnutls_session_int* session = nullptr;
        platform::frame_deadline deadline{};
        bool timed_out = false;
        int error = 0;  // errno of the last failed read or write
    };

private:
    tls_channel() = default;
    platform::frame_status read_exact(std::uint8_t* buf, std::size_t n);

    transport io_;
    identity_digest peer_{};
    bool open_ = false;
    std::size_t frame_cap_ = platform::handshake_frame_cap;
};

}  // namespace velna
