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
        {"2/29/88", "19880229"},   {"1/6/88", "19880106"},       {" 1 / 6 / 1988 ", "19880106"},
        {"1/6/5", "20050106"},     {"12/31/2107", "21071231"},   {"1/1/1980", "19800101"},
        {"2/29/2000", "20000229"}, {"2/29/87", nullptr},         {"4/31/88", nullptr},
        {"13/1/88", nullptr},      {"1/32/88", nullptr},         {"1/6/88x", nullptr},
        {"0/6/88", nullptr},       {"1/0/88", nullptr},          {"1-6-88", nullptr},
        {"1/6", nullptr},          {"/6/88", nullptr},           {"-1/6/88", nullptr},
        {"1/6/10000", nullptr},    {"1/6/99999999999", nullptr}, {"", nullptr},
        {"2/29/1900", nullptr},    {"1/6/100", nullptr},         {"12/31/1979", nullptr},
        {"1/1/2108", nullptr},     {"12/31/9999", nullptr},      {"1/6/-88", nullptr},
    };
    for (const auto& c : cases) {
        date8 out = to_date8("untouch!");
        int rc = parse_date(c.text, 1988, us, out);
        if (c.expect) {
            EXPECT_EQ(rc, 0) << c.text;
            EXPECT_EQ(as_string(out), c.expect) << c.text;
        } else {
            EXPECT_EQ(rc, 8) << c.text;
            EXPECT_EQ(as_string(out), "untouch!") << c.text;
        }
    }
}

// Two year digits are the year nearest the clock's within DOS's years; four are as typed.
TEST(CalendarParseDate, TwoDigitYearsNearTheClock) {
    struct {
        int this_year;
        const char* text;
        const char* expect;  // nullptr: refused
    } cases[] = {
        {1988, "1/6/88", "19880106"},   {1988, "1/6/79", "20790106"},
        {1988, "1/6/0", "20000106"},    {2027, "1/4/27", "20270104"},
        {2027, "12/31/99", "19991231"}, {2027, "1/1/40", "20400101"},
        {2027, "1/1/79", "20790101"},   {2027, "1/1/80", "19800101"},
        {2027, "1/1/00", "20000101"},   {2030, "1/1/80", "20800101"},
        {2079, "1/1/80", "20800101"},   {2088, "1/6/88", "20880106"},
        {2088, "1/6/1988", "19880106"}, {2000, "2/29/00", "20000229"},
        {2100, "2/28/00", "21000228"},  {2100, "2/29/00", nullptr},
        {2100, "3/1/00", "21000301"},   {2107, "12/31/07", "21071231"},
        {2038, "1/19/38", "20380119"},  {2027, "1/4/2027", "20270104"},
    };
    for (const auto& c : cases) {
        date8 out = to_date8("untouch!");
        int rc = parse_date(c.text, c.this_year, us, out);
        EXPECT_EQ(rc, c.expect ? 0 : 8) << c.this_year << " " << c.text;
        EXPECT_EQ(as_string(out), c.expect ? c.expect : "untouch!") << c.this_year << " " << c.text;
    }
}

TEST(CalendarParseDate, FieldOrders) {
    date8 out{};
    EXPECT_EQ(parse_date("6.1.88", 1988, europe, out), 0);
    EXPECT_EQ(as_string(out), "19880106");
    EXPECT_EQ(parse_date("88-1-6", 1988, iso, out), 0);
    EXPECT_EQ(as_string(out), "19880106");
    EXPECT_EQ(parse_date("27-1-4", 2027, iso, out), 0);
    EXPECT_EQ(as_string(out), "20270104");
    // Only the year is checked for trailing text, and in year-first order it is not last.
    EXPECT_EQ(parse_date("88-1-6x", 1988, iso, out), 0);
    EXPECT_EQ(parse_date("1/6/88", 1988, europe, out), 8);
}

TEST(CalendarParseDateDefaultYear, SuppliesTheYear) {
    struct {
        const char* year_from;
        int this_year;
        const char* text;
        const char* expect;
    } cases[] = {
        {"19880615", 1988, "12/25", "19881225"},
        {"19880615", 1988, "1/6", "19880106"},
        {"19880615", 1988, "1/6/87", "19870106"},
        {"19880615", 1988, "12-25", nullptr},
        {"19880615", 1988, "2/30", nullptr},
        {"19880615", 1988, "1 6", nullptr},
        {"19880615", 1988, "1/6                              ", nullptr},  // longer than 30
        {"20270104", 2027, "12/25", "20271225"},
        {"20270104", 2027, "1/6/99", "19990106"},
        {"20800101", 2027, "1/6", "20800106"},
        {"21000101", 2100, "2/29", nullptr},
    };
    for (const auto& c : cases) {
        date8 out = to_date8("untouch!");
        int rc = parse_date_default_year(c.text, to_date8(c.year_from), c.this_year, us, out);
        EXPECT_EQ(rc, c.expect ? 0 : 8) << c.text;
        EXPECT_EQ(as_string(out), c.expect ? c.expect : "untouch!") << c.text;
    }
}

// A field read back as the screen showed it stays the date shown, even a century from the clock;
// a text the user typed over it is read as typed.
TEST(CalendarParseShownDate, UnchangedTextIsTheShownDate) {
    struct {
        const char* shown;
        const char* text;
        const char* expect;
    } cases[] = {
        {"20800101", "01/01/80", "20800101"}, {"20800101", "1/1/80", "19800101"},
        {"20800101", "1/2", "20800102"},      {"19991231", "12/31/99", "19991231"},
        {"00000301", "03/01/00", "20000301"}, {"20270104", "01/05/27", "20270105"},
    };
    for (const auto& c : cases) {
        date8 out = to_date8("untouch!");
        const date8 shown = to_date8(c.shown);
        int rc = parse_shown_date(c.text, shown, shown, 2027, us, out);
        EXPECT_EQ(rc, c.expect ? 0 : 8) << c.shown << " " << c.text;
        EXPECT_EQ(as_string(out), c.expect ? c.expect : "untouch!") << c.shown << " " << c.text;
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
