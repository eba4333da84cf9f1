#include "velna/base/clock_stamp.h"

#include <cstdio>

namespace velna {

std::string clock_stamp(const platform::dos_clock& clock) {
    platform::dos_date d;
    platform::dos_time t;
    clock.now(d, t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second);
    return buf;
}

}  // namespace velna
