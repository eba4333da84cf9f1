// The clocks VNNEWS's date-dependent tests run at: noon of 15 June in 1988 and in one of
// today's years.
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>

namespace news::testing {

struct news_clock {
    const char* name;
    int year;
    std::time_t at;
};
inline constexpr news_clock news_clocks[] = {{"At1988", 1988, 582379200},
                                             {"At2027", 2027, 1813060800}};
inline std::string clock_name(const ::testing::TestParamInfo<news_clock>& info) {
    return info.param.name;
}
inline void PrintTo(const news_clock& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace news::testing
