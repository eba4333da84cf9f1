#include "velna/base/log_limit.h"

#include "velna/base/log.h"

namespace velna {

void log_limiter::line(std::string_view node_id, std::string_view text) {
    std::size_t held_back = 0;
    {
        std::lock_guard lock(mutex_);
        auto now = clock::now();
        if (now - window_start_ >= interval_) {
            window_start_ = now;
            in_window_ = 0;
        }
        if (in_window_ >= burst_) {
            ++suppressed_;
            return;
        }
        ++in_window_;
        held_back = suppressed_;
        suppressed_ = 0;
    }
    if (held_back)
        log_warning(node_id, std::string(text) + " (and " + std::to_string(held_back) +
                              " more such lines not logged)");
    else
        log_warning(node_id, text);
}

}  // namespace velna
