#include <thread>

#include "calendar/lib/cal_files.h"

namespace cal {

int open_retrying(cal_files& cf, std::string_view path, int mode, const retry_policy& policy,
                  const retry_limit& limit) {
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    for (int tries = 0;; ++tries) {
        const int handle = cf.files.dos_open(path, mode);
        if (handle >= 0) return handle;
        if (limit.sharing_only && handle != -platform::dos_error::sharing_violation) return handle;
        if (limit.retries && tries >= *limit.retries) return handle;
        const auto waited = std::chrono::steady_clock::now() - started;
        if (limit.give_up && waited >= *limit.give_up) return handle;
        if (!told && policy.notice && waited >= policy.notice_after) {
            told = true;
            policy.notice(std::string(path));
        }
        if (policy.between_tries) policy.between_tries();
        std::this_thread::sleep_for(policy.pause);
    }
}

}  // namespace cal
