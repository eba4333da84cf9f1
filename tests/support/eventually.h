// Polls until a condition holds: tests wait for what they need, never for a fixed time. Every
// test folder polls with this one.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace vn_test {

// True as soon as done() holds; false once within has passed without it.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace vn_test
