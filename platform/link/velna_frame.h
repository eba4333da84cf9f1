// Length-prefixed frames on a stream socket: u32 body length, then the body (type byte and
// payload). The body is capped, so a peer can never make us buffer more than that.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Body bytes, type byte included: room for a chunk of print data and its seal, so printing a
// large file takes few frames.
inline constexpr std::size_t velna_frame_cap = 256 * 1024 + 64;
// What a caller that has proven nothing yet may send in one frame: a greeting, a challenge.
inline constexpr std::size_t handshake_frame_cap = 4096;

struct velna_frame {
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
};

enum class frame_status { ok, closed, timeout, bad_length, error };

using frame_deadline = std::chrono::steady_clock::time_point;
inline frame_deadline no_deadline() { return frame_deadline::max(); }
inline frame_deadline deadline_in(std::chrono::milliseconds ms) {
    return std::chrono::steady_clock::now() + ms;
}

// Milliseconds left for poll, -1 for no deadline; 0 once the deadline has passed. At most a
// minute, so a long wait wakes now and then.
int wait_ms(frame_deadline deadline);

// A length of 0 or above the cap is refused before any body byte is read.
frame_status read_frame(int fd, velna_frame& frame, frame_deadline deadline,
                        std::size_t cap = velna_frame_cap);
bool write_frame(int fd, std::uint8_t type, std::span<const std::uint8_t> payload,
                 frame_deadline deadline);

}  // namespace platform
