#include "calendar/vncal/day_holds.h"

#include <algorithm>

#include "calendar/lib/cal_errors.h"

namespace vncal {
namespace {

// By user without regard to case, then by date.
int compare(const held_day& a, const held_day& b) {
    const std::size_t n = std::min(a.user.size(), b.user.size());
    if (int c = cal::compare_folded(a.user.data(), b.user.data(), n)) return c;
    if (a.user.size() != b.user.size()) return a.user.size() < b.user.size() ? -1 : 1;
    return a.date < b.date ? -1 : b.date < a.date ? 1 : 0;
}

}  // namespace

day_holds::~day_holds() {
    release();
}

int day_holds::take(std::string_view cal_dir, std::vector<held_day> days) {
    std::sort(days.begin(), days.end(),
              [](const auto& a, const auto& b) { return compare(a, b) < 0; });
    days.erase(std::unique(days.begin(), days.end(),
                           [](const auto& a, const auto& b) { return compare(a, b) == 0; }),
               days.end());
    for (auto& day : days) {
        day.handle = 0;
        if (int rc = cal::schedule_create_missing(cf_, cal_dir, day.date, day.user)) return rc;
        const std::string path = cal::schedule_path(cal_dir, day.user, day.date);
        if (cal::schedule_open_waiting(cf_, path, 2) == 0) {
            day.handle = cf_.schedule_handle;
            cf_.schedule_handle = 0;  // this set closes it
        }
        days_.push_back(day);
    }
    return 0;
}

void day_holds::use(const held_day& day) {
    cf_.schedule_handle = day.handle;
}

int day_holds::release() {
    int result = 0;
    for (auto& day : days_) {
        if (day.handle <= 0) continue;
        use(day);
        day.handle = 0;
        if (cal::schedule_close(cf_) != 0) result = cal::err_io;
    }
    days_.clear();
    return result;
}

}  // namespace vncal
