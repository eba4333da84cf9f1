/*
 * Pins the exact text of dates, times and durations, padding blanks included, under the US,
 * European and ISO styles, and the conversion between clock times and minutes.
 */
#include "calendar/lib/date_show.h"

#include <gtest/gtest.h>
#include "calendar/lib/tests/fixtures.h"

namespace cal {
namespace {

using fixture::europe;
using fixture::iso;
using fixture::us;

TEST(CalendarShowDate, ShortAndLong) {
    EXPECT_EQ(show_date(to_date8("19880106"), us), "01/06/88");
    EXPECT_EQ(show_date(to_date8("19880106"), europe), "06.01.88");
    EXPECT_EQ(show_date(to_date8("19880106"), iso), "88-01-06");
    EXPECT_EQ(show_date_long(to_date8("19880106"), us), "Wednesday January 6, 1988");
    // The day fills two places from the left, so a one-digit day leaves two blanks before the
    // month.
    EXPECT_EQ(show_date_long(to_date8("19880106"), europe), "Wednesday 6  January 1988");
    EXPECT_EQ(show_date_long(to_date8("19881225"), iso), "Sunday 25  December 1988");
}

TEST(CalendarShowTime, Clocks) {
    struct {
        const char* time;
        const char* twelve;
        const char* twenty_four;
    } cases[] = {
        {"0000", "12:00 AM", "  :00   "}, {"0830", " 8:30 AM", " 8:30   "},
        {"1200", "12:00 PM", "12:00   "}, {"1300", " 1:00 PM", "13:00   "},
        {"2359", "11:59 PM", "23:59   "}, {"2400", "12:00 PM", "24:00   "},
    };
    // 2400 reads 12:00 PM where 0000 reads 12:00 AM, and the 24-hour style blanks both hour digits
    // of 0000.
    for (const auto& c : cases) {
        EXPECT_EQ(show_time(to_time4(c.time), us), c.twelve) << c.time;
        EXPECT_EQ(show_time(to_time4(c.time), europe), c.twenty_four) << c.time;
    }
}

TEST(CalendarShowDuration, LeadingZeroBlank) {
    EXPECT_EQ(show_duration(to_time4("0130")), " 1:30");
    EXPECT_EQ(show_duration(to_time4("1000")), "10:00");
    // A duration keeps the second hour digit even when it is 0.
    EXPECT_EQ(show_duration(to_time4("0030")), " 0:30");
}

TEST(CalendarMinutes, RoundTrip) {
    EXPECT_EQ(minutes_of(to_time4("0830")), 510);
    EXPECT_EQ(as_string(time_of_minutes(510)), "0830");
    EXPECT_EQ(as_string(time_of_minutes(0)), "0000");
    // A full day stays 2400 and does not wrap to 0000.
    EXPECT_EQ(as_string(time_of_minutes(1440)), "2400");
}

}  // namespace
}  // namespace cal
