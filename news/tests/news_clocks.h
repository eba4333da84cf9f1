// The clocks VNNEWS's date-dependent tests run at: noon of 15 June in 1988 and in one of
// today's years.
#pragma once
#include "platform/dos/testing/test_clocks.h"

namespace news::testing {

using news_clock = platform::testing::test_clock;
using platform::testing::clock_name;
inline constexpr news_clock news_clocks[] = {{"At1988", 1988, 582379200},
                                             {"At2027", 2027, 1813060800}};

}  // namespace news::testing
