// The display back end for tests and scripted runs: keys from a queue, the screen read back from
// video memory. Waiting on an empty queue throws input_closed, so a test never hangs.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/screen/display.h"

namespace platform {

class headless_display : public display_backend {
public:
    void push_key(std::uint16_t key) { keys_.push_back(key); }
    std::size_t keys_left() const { return keys_.size(); }
    int beeps() const { return beeps_; }
    // Called with the screen each time the program is about to wait for a key.
    int waits() const { return waits_; }

    void beep() override { ++beeps_; }
    std::optional<std::uint16_t> wait_key(const video& screen, int timeout_ms) override;
    bool key_ready(const video& screen) override;

private:
    std::deque<std::uint16_t> keys_;
    int beeps_ = 0;
    int waits_ = 0;
};

}  // namespace platform
