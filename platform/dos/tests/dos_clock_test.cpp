#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/dos/dos.h"
#include "platform/dos/dos_impl.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::clock_set_result;
using platform::dos_services;

// A fixed host clock: 2024-03-10 12:00:00 UTC (the tests run with TZ=UTC).
std::chrono::system_clock::time_point fixed_now() {
    return std::chrono::system_clock::from_time_t(1710072000);
}

TEST(dos_clock_service, date_and_time_set_through_the_offset_file) {
    platform::testing::temp_tree tree;
    auto cfg = tree.config();
    {
        dos_services dos(cfg, fixed_now);
        EXPECT_EQ(dos.clock().set_date(2025, 12, 31), clock_set_result::ok);
        EXPECT_EQ(dos.clock().set_time(23, 59, 30, 0), clock_set_result::ok);
        EXPECT_EQ(dos.clock().set_date(2025, 2, 29), clock_set_result::invalid);
    }
    EXPECT_TRUE(tree.exists("node.clock"));
    dos_services later(cfg, fixed_now);  // the node keeps its clock
    auto d = later.clock().date();
    auto t = later.clock().time();
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 30);
}

TEST(dos_clock_service, no_clock_setting_refuses_to_set) {
    platform::testing::temp_tree tree;
    auto cfg = tree.config();
    cfg.clock.clear();
    dos_services dos(cfg, fixed_now);
    EXPECT_EQ(dos.clock().set_date(2025, 1, 1), clock_set_result::refused);
    EXPECT_EQ(dos.clock().set_time(1, 2, 3, 4), clock_set_result::refused);
    EXPECT_EQ(dos.clock().date().year, 2024);
}

// The one rule for two year digits: the year from 1980 to 2107 ending in them that lies
// nearest the clock's, the later on a tie.
TEST(dos_clock_service, two_year_digits_are_the_year_nearest_the_clock) {
    const struct {
        int this_year, digits, year;
    } cases[] = {
        {1988, 88, 1988}, {1988, 80, 1980}, {1988, 79, 2079}, {1988, 0, 2000},  {1988, 7, 2007},
        {2027, 27, 2027}, {2027, 99, 1999}, {2027, 40, 2040}, {2027, 79, 2079}, {2027, 80, 1980},
        {2027, 77, 2077}, {2030, 80, 2080}, {2079, 80, 2080}, {2088, 88, 2088}, {2088, 87, 2087},
        {2100, 0, 2100},  {2107, 7, 2107},  {2107, 8, 2008},  {1980, 79, 2079}, {2057, 7, 2107},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::year_of_two_digits(c.digits, c.this_year), c.year)
            << c.this_year << " " << c.digits;
}

// The clock at the edges of its dates: read as the host has them (no 32-bit time on the way), and
// set to them through the offset file, up to the last day of 2107.
TEST(dos_clock_service, the_edges_of_the_dates_read_and_set) {
    const struct {
        std::time_t at;
        int year, month, day, hour, minute, second, weekday;
    } edges[] = {
        {315532800, 1980, 1, 1, 0, 0, 0, 2},       {946684798, 1999, 12, 31, 23, 59, 58, 5},
        {946684800, 2000, 1, 1, 0, 0, 0, 6},       {951825600, 2000, 2, 29, 12, 0, 0, 2},
        {2147483647, 2038, 1, 19, 3, 14, 7, 2},    {2147483648, 2038, 1, 19, 3, 14, 8, 2},
        {4107499200, 2100, 2, 28, 12, 0, 0, 0},    {4107542400, 2100, 3, 1, 0, 0, 0, 1},
        {4354819198, 2107, 12, 31, 23, 59, 58, 6},
    };
    platform::testing::temp_tree tree;
    for (const auto& e : edges) {
        SCOPED_TRACE(e.at);
        platform::dos_clock at_host("",
                                    [&] { return std::chrono::system_clock::from_time_t(e.at); });
        platform::dos_date d;
        platform::dos_time t;
        at_host.now(d, t);
        EXPECT_EQ(d.year, e.year);
        EXPECT_EQ(d.month, e.month);
        EXPECT_EQ(d.day, e.day);
        EXPECT_EQ(d.weekday, e.weekday);
        EXPECT_EQ(t.hour, e.hour);
        EXPECT_EQ(t.minute, e.minute);
        EXPECT_EQ(t.second, e.second);

        dos_services dos(tree.config(), fixed_now);
        ASSERT_EQ(dos.clock().set_date(e.year, e.month, e.day), clock_set_result::ok);
        ASSERT_EQ(dos.clock().set_time(e.hour, e.minute, e.second, 0), clock_set_result::ok);
        auto set = dos.clock().date();
        EXPECT_EQ(set.year, e.year);
        EXPECT_EQ(set.month, e.month);
        EXPECT_EQ(set.day, e.day);
    }
    dos_services dos(tree.config(), fixed_now);
    EXPECT_EQ(dos.clock().set_date(2100, 2, 29), clock_set_result::invalid);
    EXPECT_EQ(dos.clock().set_date(2108, 1, 1), clock_set_result::invalid);
    EXPECT_EQ(dos.clock().set_date(1979, 12, 31), clock_set_result::invalid);
    EXPECT_EQ(dos.clock().date().year, 2107) << "a refused date leaves the clock as it was";
}

// A host file time outside DOS's years is shown at the nearest end, never wrapped round.
TEST(dos_clock_service, file_times_outside_the_dos_years_are_clamped) {
    auto dos_date = [](int y, int m, int d) {
        return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
    };
    auto dos_time = [](int h, int m, int s) {
        return static_cast<std::uint16_t>((h << 11) | (m << 5) | (s / 2));
    };
    const struct {
        long long seconds;
        std::uint16_t date, time;
    } cases[] = {
        {0, dos_date(1980, 1, 1), 0},
        {315532799, dos_date(1980, 1, 1), 0},
        {315532800, dos_date(1980, 1, 1), dos_time(0, 0, 0)},
        {2147483648, dos_date(2038, 1, 19), dos_time(3, 14, 8)},
        {4107542400, dos_date(2100, 3, 1), dos_time(0, 0, 0)},
        {4354819199, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {4354819200, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {99999999999, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {0x7FFFFFFFFFFFFFFF, dos_date(2107, 12, 31), dos_time(23, 59, 58)},  // no year the host has
        {-0x7FFFFFFFFFFFFFFF, dos_date(1980, 1, 1), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::dos_detail::dos_date_of(c.seconds), c.date) << c.seconds;
        EXPECT_EQ(platform::dos_detail::dos_time_of(c.seconds), c.time) << c.seconds;
    }
}

}  // namespace
