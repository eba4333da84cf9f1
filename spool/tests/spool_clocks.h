// The clocks VNSPOOL's tests run at: 5 January at 10:00, of 1989 or of today's years. VNSPOOL
// shows the day and month of its files and the date in its frame; the spool engine stamps jobs
// with its own clock.
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>

namespace spool::testing {

struct spool_clock {
    const char* name;
    int year;
    std::time_t at;
};
inline constexpr spool_clock spool_clocks[] = {{"At1989", 1989, 599997600},
                                               {"At2027", 2027, 1799143200}};
inline std::string clock_name(const ::testing::TestParamInfo<spool_clock>& info) {
    return info.param.name;
}
inline void PrintTo(const spool_clock& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace spool::testing
