// What a screen back end offers: show video memory, beep, and deliver keys.
#pragma once
#include <cstdint>
#include <optional>

namespace platform {

class video;

class display_backend {
public:
    virtual ~display_backend() = default;
    // Called for BEL through teletype.
    virtual void beep() = 0;
    // A key word if one arrives within timeout_ms (negative: wait for ever). The screen is
    // brought up to date before the wait.
    virtual std::optional<std::uint16_t> wait_key(const video& screen, int timeout_ms) = 0;
    // True when a key is waiting; it stays queued.
    virtual bool key_ready(const video& screen) = 0;
};

}  // namespace platform

#include <stdexcept>

namespace platform {

// The keyboard is gone: the terminal hung up or closed, or a headless test ran out of keys.
// Programs let it end the run; their files close as the stack unwinds.
struct input_closed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace platform
