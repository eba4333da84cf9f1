#include "calendar/lib/work_periods.h"

#include <gtest/gtest.h>

namespace cal {
namespace {

master_record default_master() {
    master_record m;
    set_master_defaults(m);
    return m;
}

TEST(CalendarIsWorkday, WeekdaysAndHolidays) {
    master_record m = default_master();
    m.holidays[0] = to_date8("19880704");
    m.holidays[1] = to_date8("19881124");
    m.holidays[2] = to_date8("19881226");
    struct {
        const char* date;
        bool work;
    } cases[] = {
        {"19880106", true},  {"19880103", false},  // Sunday
        {"19880109", false},                       // Saturday
        {"19880704", false}, {"19881124", false}, {"19881226", false},
        {"19880705", true},  {"19881230", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_workday(to_date8(c.date), m), c.work) << c.date;
}

// The scan stops at the first holiday not earlier than the date, so one that stands after a
// later one is not found: VNCALMAS keeps holidays in the order typed.
TEST(CalendarIsWorkday, UnsortedHolidayIsMissed) {
    master_record m = default_master();
    m.holidays[0] = to_date8("19881225");
    m.holidays[1] = to_date8("19880101");
    EXPECT_TRUE(is_workday(to_date8("19880101"), m));  // a Friday
    m.holidays[0] = no_date;  // empty entries may stand anywhere
    EXPECT_FALSE(is_workday(to_date8("19880101"), m));
}

TEST(CalendarPeriodOfTime, DefaultSlots) {
    master_record m = default_master();
    struct {
        const char* time;
        int period;
    } cases[] = {{"0759", -1}, {"0800", 0}, {"0829", 0}, {"0830", 1},
                 {"1759", 19}, {"1800", 20}, {"2359", 20}};
    for (const auto& c : cases) EXPECT_EQ(period_of_time(to_time4(c.time), m), c.period) << c.time;
    EXPECT_TRUE(period_valid(19, m));
    EXPECT_FALSE(period_valid(20, m));
    EXPECT_FALSE(period_valid(-1, m));
}

TEST(CalendarPeriodOfTime, UnsetSlotsEndTheDay) {
    master_record m = default_master();
    for (std::size_t s = 12; s < slot_count; ++s) m.slot_times[s] = no_time;  // last slot 1330
    EXPECT_EQ(period_of_time(to_time4("1200"), m), 8);
    EXPECT_EQ(period_of_time(to_time4("1700"), m), 11);
    EXPECT_TRUE(period_valid(10, m));
    EXPECT_FALSE(period_valid(11, m));
}

TEST(CalendarPeriodInHours, OnlyTheStartCounts) {
    master_record m = default_master();  // hours 0830 to 1630
    m.hours_end = to_time4("1645");
    EXPECT_FALSE(period_in_hours(0, m));  // 0800
    EXPECT_TRUE(period_in_hours(1, m));   // 0830
    EXPECT_TRUE(period_in_hours(17, m));  // 1630-1700 starts before 1645
    EXPECT_FALSE(period_in_hours(18, m));
}

}  // namespace
}  // namespace cal
