// Lines about refused or malformed connections, which anyone who reaches the node can cause:
// at most a burst of them per interval; the rest are counted and the count is logged with the
// next line let through, so the log cannot be grown without bound.
#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace velna {

class log_limiter {
public:
    using clock = std::chrono::steady_clock;
    explicit log_limiter(std::size_t burst = 20, clock::duration interval = std::chrono::seconds(10))
        : burst_(burst), interval_(interval) {}

    void line(std::string_view node_id, std::string_view text);

private:
    std::mutex mutex_;
    std::size_t burst_;
    clock::duration interval_;
    clock::time_point window_start_{};
    std::size_t in_window_ = 0;
    std::size_t suppressed_ = 0;
};

}  // namespace velna
