// The clocks date-dependent tests run at, as a table of test parameters: 1988's (or 1989's) and
// one of today's, so that every such test runs at both.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <ostream>
#include <string>

namespace platform::testing {

struct test_clock {
    const char* name;  // in the test's name: At1988
    int year;
    std::time_t at;  // UTC; the tests run with TZ=UTC
};

inline std::string clock_name(const ::testing::TestParamInfo<test_clock>& info) {
    return info.param.name;
}
inline void PrintTo(const test_clock& c, std::ostream* os) {
    *os << c.name;
}

// A moment of UTC as the host clock gives it.
inline std::chrono::system_clock::time_point utc(int year, int month, int day, int hour = 0,
                                                 int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

}  // namespace platform::testing
