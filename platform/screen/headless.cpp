/*
 * Hands out queued keys in order, ignoring the screen and timeout; a wait on an empty queue still
 * counts in waits_.
 */
#include "platform/screen/headless.h"

namespace platform {

std::optional<std::uint16_t> headless_display::wait_key(const video&, int) {
    ++waits_;
    if (keys_.empty()) throw input_closed("headless console: the program waits for a key, none left");
    std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

bool headless_display::key_ready(const video&) { return !keys_.empty(); }

}  // namespace platform
