// The clocks VNSPOOL's tests run at: 5 January at 10:00, of 1989 or of today's years. VNSPOOL
// shows the day and month of its files and the date in its frame; the spool engine stamps jobs
// with its own clock.
#pragma once
#include "platform/dos/testing/test_clocks.h"

namespace spool::testing {

using spool_clock = platform::testing::test_clock;
using platform::testing::clock_name;
inline constexpr spool_clock spool_clocks[] = {{"At1989", 1989, 599997600},
                                               {"At2027", 2027, 1799143200}};

}  // namespace spool::testing
