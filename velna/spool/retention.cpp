// How long stored spool files are kept, by the superstation's own clock: days 00 until the
// owner's next spooled file is terminated, 99 forever, else that many days after creation.
// Nothing open, queued or printing is ever removed.
#include <cstdio>
#include <cstdlib>

#include "velna/spool/engine_impl.h"

namespace velna::spool {

namespace {

// Days since 1970-01-01 of a civil date.
long day_number(int y, int m, int d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long day_number(const std::string& when) {
    if (when.size() < 10) return 0;
    return day_number(std::atoi(when.substr(0, 4).c_str()), std::atoi(when.substr(5, 2).c_str()),
                      std::atoi(when.substr(8, 2).c_str()));
}

bool expired(const spool_file& f, long today) {
    if (f.days == 0) return f.superseded;
    if (f.days == 99 || f.days == days_forever) return false;
    return today >= day_number(f.created) + f.days;
}

}  // namespace

std::string spool_engine::now_text() const {
    VN_HOLDS(mu_);
    VN_LOCK_RULE(!now_.empty(), "the clock was read as the engine's lock was taken");
    return now_;
}

std::string spool_engine::read_clock() const {
    VN_FREE_OF(mu_);
    platform::dos_date d;
    platform::dos_time t;
    clock_.now(d, t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour,
                  t.minute, t.second);
    return buf;
}

void spool_engine::purge() {
    VN_HOLDS(mu_);
    long today = day_number(now_text());
    for (const auto& f : store_->purge_candidates())
        if (expired(f, today)) remove_spool_file(f);
}

}  // namespace velna::spool
