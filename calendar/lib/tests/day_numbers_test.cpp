#include "calendar/lib/day_numbers.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/work_periods.h"

#include <gtest/gtest.h>

namespace cal {
namespace {

date8 d(const char* text) { return to_date8(text); }
std::string s(const date8& date) { return as_string(date); }

int month_length(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

TEST(CalendarDayNumber, KnownDays) {
    EXPECT_EQ(day_number(d("00000301")), 0);
    EXPECT_EQ(day_number(d("19880106")), 726047);
    EXPECT_EQ(s(date_of_day(726047)), "19880106");
}

// Every day from 1 March of year 0 to the end of 9999 comes back, and the days follow each other
// as the calendar has them.
TEST(CalendarDayNumber, InverseAndConsecutiveOverAllYears) {
    int year = 0, month = 3, day = 1;
    const std::int32_t last = day_number(d("99991231"));
    for (std::int32_t n = 0; n <= last; ++n) {
        date8 date = date_of_day(n);
        ASSERT_EQ(read_digits(date.data(), 4), year) << n;
        ASSERT_EQ(read_digits(date.data() + 4, 2), month) << n;
        ASSERT_EQ(read_digits(date.data() + 6, 2), day) << n;
        ASSERT_EQ(day_number(date), n);
        if (++day > month_length(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
}

TEST(CalendarDayNumber, AddingDaysAcrossLeapDays) {
    struct {
        const char* from;
        int days;
        const char* to;
    } cases[] = {
        {"19880228", 1, "19880229"},
        {"19000228", 1, "19000301"},
        {"20000228", 1, "20000229"},
        {"19871231", 1, "19880101"},
        {"19880101", -1, "19871231"},
        {"19880301", -1, "19880229"},
        {"19880106", 365, "19890105"},
        // The edges of today's dates: the century, the leap days of 2000 and 2100, the end of
        // 32-bit time, the two-digit window and the last DOS day.
        {"19991231", 1, "20000101"},
        {"20000101", -1, "19991231"},
        {"20000228", 1, "20000229"},
        {"20000229", 1, "20000301"},
        {"21000228", 1, "21000301"},
        {"21000301", -1, "21000228"},
        {"20380119", 1, "20380120"},
        {"20791231", 1, "20800101"},
        {"21071231", 1, "21080101"},
        {"19991231", 3, "20000103"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(date_add_days(c.days, d(c.from))), c.to) << c.from;
    EXPECT_EQ(days_between(d("19880101"), d("19890101")), 366);
    EXPECT_EQ(days_between(d("19890101"), d("19880101")), -366);
}

TEST(CalendarWeekday, Table) {
    struct {
        const char* date;
        int weekday;
    } cases[] = {{"19880106", 3}, {"19880103", 0}, {"19880101", 5}, {"19880109", 6},
                 {"20000229", 2}, {"19000301", 4}, {"19991231", 5}, {"20000103", 1},
                 {"20270104", 1}, {"20380119", 2}, {"21000228", 0}, {"21000301", 1},
                 {"20791231", 0}, {"20800101", 1}, {"21071231", 6}};
    for (const auto& c : cases) EXPECT_EQ(weekday(d(c.date)), c.weekday) << c.date;
}

TEST(CalendarToday, FromTheDosClock) {
    // 1988-01-06 14:05:09 UTC
    platform::dos_clock clock("", [] { return std::chrono::system_clock::from_time_t(568476309); });
    EXPECT_EQ(s(today(clock)), "19880106");
    EXPECT_EQ(as_string(now_hhmm(clock)), "1405");
    // A second past 32-bit time, and the last minute DOS can hold.
    platform::dos_clock past_32_bits(
        "", [] { return std::chrono::system_clock::from_time_t(2147483648); });
    EXPECT_EQ(s(today(past_32_bits)), "20380119");
    EXPECT_EQ(as_string(now_hhmm(past_32_bits)), "0314");
    platform::dos_clock last("", [] { return std::chrono::system_clock::from_time_t(4354819199); });
    EXPECT_EQ(s(today(last)), "21071231");
    EXPECT_EQ(as_string(now_hhmm(last)), "2359");
}

}  // namespace
}  // namespace cal

namespace cal {
namespace {

// A text that is no date (a corrupt or foreign file's name or stamp) has no weekday, is no work
// day and gives a long date without a weekday name; nothing indexes a table with it.
TEST(CalendarDayNumber, NotADateHasNoWeekday) {
    for (const char* text : {"19881340", "1988xx01", "00000101", "99999999", "--------", "19880230"})
        EXPECT_EQ(weekday(to_date8(text)), -1) << text;
    EXPECT_TRUE(is_date(to_date8("19880229")));
    EXPECT_FALSE(is_date(to_date8("19870229")));
    master_record m;
    set_master_defaults(m);
    m.workdays.fill('X');
    EXPECT_FALSE(is_workday(to_date8("1988AB01"), m));
    EXPECT_EQ(show_date_long(to_date8("19881340"), console::console_config{}).substr(0, 3), "40,");
}

}  // namespace
}  // namespace cal
