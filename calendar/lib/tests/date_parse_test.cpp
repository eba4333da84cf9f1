#include "calendar/lib/date_parse.h"

#include <gtest/gtest.h>
#include "calendar/lib/tests/fixtures.h"

namespace cal {
namespace {

using fixture::europe;
using fixture::iso;
using fixture::us;

TEST(CalendarParseDate, AcceptsAndRefuses) {
    struct {
        const char* text;
        const char* expect;  // nullptr: refused
    } cases[] = {
        {"2/29/88", "19880229"},   {"1/6/88", "19880106"},     {" 1 / 6 / 1988 ", "19880106"},
        {"1/6/5", "19050106"},     {"12/31/9999", "99991231"}, {"1/6/100", "01000106"},
        {"2/29/2000", "20000229"}, {"2/29/87", nullptr},       {"4/31/88", nullptr},
        {"13/1/88", nullptr},      {"1/32/88", nullptr},       {"1/6/88x", nullptr},
        {"0/6/88", nullptr},       {"1/0/88", nullptr},        {"1-6-88", nullptr},
        {"1/6", nullptr},          {"/6/88", nullptr},         {"-1/6/88", nullptr},
        {"1/6/10000", nullptr},    {"1/6/99999999999", nullptr}, {"", nullptr},
        {"2/29/1900", nullptr},
    };
    for (const auto& c : cases) {
        date8 out = to_date8("untouch!");
        int rc = parse_date(c.text, us, out);
        if (c.expect) {
            EXPECT_EQ(rc, 0) << c.text;
            EXPECT_EQ(as_string(out), c.expect) << c.text;
        } else {
            EXPECT_EQ(rc, 8) << c.text;
            EXPECT_EQ(as_string(out), "untouch!") << c.text;
        }
    }
}

TEST(CalendarParseDate, FieldOrders) {
    date8 out{};
    EXPECT_EQ(parse_date("6.1.88", europe, out), 0);
    EXPECT_EQ(as_string(out), "19880106");
    EXPECT_EQ(parse_date("88-1-6", iso, out), 0);
    EXPECT_EQ(as_string(out), "19880106");
    // Only the year is checked for trailing text, and in year-first order it is not last.
    EXPECT_EQ(parse_date("88-1-6x", iso, out), 0);
    EXPECT_EQ(parse_date("1/6/88", europe, out), 8);
}

TEST(CalendarParseDateDefaultYear, SuppliesTheYear) {
    const date8 june88 = to_date8("19880615");
    struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {"12/25", "19881225"}, {"1/6", "19880106"}, {"1/6/87", "19870106"}, {"12-25", nullptr},
        {"2/30", nullptr},     {"1 6", nullptr},
        {"1/6                              ", nullptr},  // longer than 30
    };
    for (const auto& c : cases) {
        date8 out = to_date8("untouch!");
        int rc = parse_date_default_year(c.text, june88, us, out);
        EXPECT_EQ(rc, c.expect ? 0 : 8) << c.text;
        EXPECT_EQ(as_string(out), c.expect ? c.expect : "untouch!") << c.text;
    }
}

TEST(CalendarParseTime, TwelveHourClock) {
    struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {"9", "0900"},       {"9:30 p", "2130"},  {"12:15 AM", "0015"}, {"12 pm", "1200"},
        {":30", "0030"},     {"7:5", "0705"},     {"12:00 AM", "0000"}, {"14:30", "1430"},
        {" 8:30 AM ", "0830"}, {"0:00", "0000"},  {"11:59pm", "2359"},  {"0:00 am", nullptr},
        {"9:60", nullptr},   {"25", nullptr},     {"13 PM", nullptr},   {"24", nullptr},
        {"9:30 x", nullptr}, {"9:30 AMX", nullptr}, {"9:", nullptr},    {"", nullptr},
        {"abc", nullptr},    {"9 30", nullptr},
    };
    for (const auto& c : cases) {
        time4 out = to_time4("keep");
        int rc = parse_time(c.text, us, out);
        EXPECT_EQ(rc, c.expect ? 0 : 9) << c.text;
        EXPECT_EQ(as_string(out), c.expect ? c.expect : "keep") << c.text;
    }
}

TEST(CalendarParseTime, TwentyFourHourClockIgnoresTheRest) {
    time4 out{};
    EXPECT_EQ(parse_time("13:05 PM", europe, out), 0);
    EXPECT_EQ(as_string(out), "1305");
    EXPECT_EQ(parse_time("24:00", europe, out), 9);
}

TEST(CalendarParseCount, SignedSixteenBits) {
    struct {
        const char* text;
        int rc;
        int value;
    } cases[] = {{"30", 0, 30},      {" -5 ", 0, -5},   {"0", 0, 0},     {"32767", 0, 32767},
                 {"-32768", 0, -32768}, {"32768", 1, 0}, {"", 1, 0},      {"-", 1, 0},
                 {"12x", 1, 0},      {"1 2", 1, 0}};
    for (const auto& c : cases) {
        std::int16_t out = 77;
        EXPECT_EQ(parse_count(c.text, out), c.rc) << c.text;
        EXPECT_EQ(out, c.rc == 0 ? c.value : 77) << c.text;
    }
}

}  // namespace
}  // namespace cal
