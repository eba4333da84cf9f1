// VNCAL at today's clock and at the edges of its dates: the day view reads back the two year
// digits it shows as the year nearest the clock, pages across 1999 and 2000, and works at every
// clock DOS can hold; the meeting search and the print range cross the century too.
#include "calendar/vncal/ics_export.h"
#include "platform/dos/testing/test_clocks.h"
#include "velna/testing/lan.h"
#include "vncal_fixture.h"

namespace vncal::testing {
namespace {

using platform::testing::utc;

struct VncalCentury : VncalTest {
    std::unique_ptr<node> node_at(std::chrono::system_clock::time_point when,
                                  std::string user = "CLERK") {
        return std::make_unique<node>(config(), std::move(user), when);
    }
    void masters(std::initializer_list<int> years) {
        for (int y : years) write_master(y, master88);
    }
    // The day view's date field typed over, then F3.
    static void alter_date(node& n, std::string_view typed) {
        n.press({key::home, key::tab, key::f10, key::shift_tab});
        n.type(typed);
        n.press({key::f3});
    }
    std::string heading(const node& n) const { return n.row_trimmed(0).substr(30); }
};

TEST_F(VncalCentury, OnFourthJanuary2027TheDayViewUpdatesRecordsAndPages) {
    masters({2027});
    auto n = node_at(utc(2027, 1, 4, 10));
    n->press({key::f3});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0),
                  "CLERK    Schedule display for 01/04/27 Monday January 4, 2027");
    });
    n->press({key::f1});
    n->then([&] { EXPECT_EQ(n->row(0).substr(18, 7), "update ") << n->screen_text(); });
    n->type("Budget review");
    n->press({key::pgdn});
    n->type("y");
    n->then(
        [&] { EXPECT_EQ(heading(*n), "01/05/27 Tuesday January 5, 2027") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    auto rec = record("CLERK", "20270104", 1);
    EXPECT_EQ(rec.line_text, cal::fixed_text<52>("Budget review"));
    EXPECT_EQ(rec.stamp_date, cal::to_date8("20270104"));
    EXPECT_FALSE(tree.exists("drive_C/calendar/CLERK/19270104.ACT"));
}

// From Friday 31 December 1999 the next work day is Monday 3 January 2000 and back, each year
// with its own master, whether the clock is in 1988 or in 2027.
TEST_F(VncalCentury, PagingAcrossTheCentury) {
    masters({1988, 1999, 2000, 2027});
    for (auto when : {june_15_1988_10am(), utc(2027, 1, 4, 10)}) {
        auto n = node_at(when);
        n->press({key::f3});
        alter_date(*n, "12/31/99");
        n->then([&] {
            EXPECT_EQ(heading(*n), "12/31/99 Friday December 31, 1999") << n->screen_text();
        });
        n->press({key::pgdn});
        n->then(
            [&] { EXPECT_EQ(heading(*n), "01/03/00 Monday January 3, 2000") << n->screen_text(); });
        n->press({key::pgup});
        n->then([&] {
            EXPECT_EQ(heading(*n), "12/31/99 Friday December 31, 1999") << n->screen_text();
        });
        n->press({key::f1});
        n->then([&] { EXPECT_EQ(n->row(0).substr(18, 7), "update ") << n->screen_text(); });
        n->press({key::f4});
        EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    }
}

// With the 1980s' masters still there, what is typed at a clock in 2088 goes to 2088's day.
TEST_F(VncalCentury, At2088ALineLandsIn2088sDayFile) {
    masters({1988, 2088});
    auto n = node_at(utc(2088, 6, 15, 10));
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(heading(*n), "06/15/88 Tuesday June 15, 2088"); });
    n->press({key::f1});
    n->type("Board meeting");
    n->press({key::f1});
    n->type("y");
    n->press({key::pgdn});
    n->then(
        [&] { EXPECT_EQ(heading(*n), "06/16/88 Wednesday June 16, 2088") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    EXPECT_EQ(record("CLERK", "20880615", 1).line_text, cal::fixed_text<52>("Board meeting"));
    EXPECT_FALSE(has_day("CLERK", "19880615"));
}

// A day further than fifty years from the clock shows the same two digits as one nearer it:
// left as shown, the field still names the day shown.
TEST_F(VncalCentury, ADateLeftAsShownStaysTheDateShown) {
    masters({1980, 2027, 2080});
    auto n = node_at(utc(2027, 1, 4, 10));
    n->press({key::f3});
    alter_date(*n, "1/1/2080");
    n->then([&] { EXPECT_EQ(heading(*n), "01/01/80 Monday January 1, 2080"); });
    n->press({key::f1, key::home, key::shift_tab, key::shift_tab});  // the day line
    n->type("Far ahead");
    n->press({key::f1});
    n->type("y");
    n->then([&] { EXPECT_EQ(heading(*n), "01/01/80 Monday January 1, 2080") << n->screen_text(); });
    alter_date(*n, "1/1/80");  // typed: the year nearest the clock
    n->then(
        [&] { EXPECT_EQ(heading(*n), "01/01/80 Tuesday January 1, 1980") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    EXPECT_EQ(record("CLERK", "20800101", 0).line_text, cal::fixed_text<52>("Far ahead"));
    EXPECT_FALSE(has_day("CLERK", "19800101"));
}

// At each clock at an edge of the calendar: the day view shows the day, F1 updates it and
// records into its file, and a typed date across the edge is read as the clock's neighbour.
TEST_F(VncalCentury, TheDayViewAtTheEdgesOfItsDates) {
    struct edge {
        std::chrono::system_clock::time_point clock;
        const char* today;
        const char* now;
        const char* heading;
        const char* typed;
        const char* then;  // the heading after it, or the message
    };
    const edge edges[] = {
        {utc(1999, 12, 31, 23, 59), "19991231", "2359", "12/31/99 Friday December 31, 1999",
         "1/1/00", "01/01/00 Saturday January 1, 2000"},
        {utc(2000, 1, 1, 0, 0), "20000101", "0000", "01/01/00 Saturday January 1, 2000", "12/31/99",
         "12/31/99 Friday December 31, 1999"},
        {utc(2000, 2, 29, 10), "20000229", "1000", "02/29/00 Tuesday February 29, 2000", "2/28",
         "02/28/00 Monday February 28, 2000"},
        {utc(2100, 2, 28, 10), "21000228", "1000", "02/28/00 Sunday February 28, 2100", "2/29",
         "Invalid date"},
        {utc(2100, 3, 1, 10), "21000301", "1000", "03/01/00 Monday March 1, 2100", "2/28/00",
         "02/28/00 Sunday February 28, 2100"},
        {utc(2038, 1, 19, 3, 14, 8), "20380119", "0314", "01/19/38 Tuesday January 19, 2038",
         "1/20/38", "01/20/38 Wednesday January 20, 2038"},
        {utc(2079, 12, 31, 10), "20791231", "1000", "12/31/79 Sunday December 31, 2079", "1/1/80",
         "01/01/80 Monday January 1, 2080"},
        {utc(2080, 1, 1, 10), "20800101", "1000", "01/01/80 Monday January 1, 2080", "12/31/79",
         "12/31/79 Sunday December 31, 2079"},
        {utc(2107, 12, 31, 23, 59, 59), "21071231", "2359", "12/31/07 Saturday December 31, 2107",
         "1/1/2108", "Invalid date"},
        {utc(2107, 12, 30, 10), "21071230", "1000", "12/30/07 Friday December 30, 2107", "1/1/1979",
         "Invalid date"},
    };
    masters({1980, 1999, 2000, 2038, 2079, 2080, 2100, 2107});
    for (const auto& e : edges) {
        auto n = node_at(e.clock);
        n->press({key::f3});
        n->then([&] { EXPECT_EQ(heading(*n), e.heading) << e.today; });
        n->press({key::f1});
        n->then([&] {
            EXPECT_EQ(n->row(0).substr(18, 7), "update ") << e.today << "\n" << n->screen_text();
        });
        n->type("Edge");
        n->press({key::f1});
        n->type("y");
        alter_date(*n, e.typed);
        n->then([&] {
            const std::string_view then = e.then;
            if (then == "Invalid date")
                EXPECT_EQ(n->row(1).substr(0, 12), then) << e.today;
            else
                EXPECT_EQ(heading(*n), then) << e.today << "\n" << n->screen_text();
        });
        n->press({key::f4});
        EXPECT_EQ(n->run(master88), 0) << e.today << "\n" << n->screen_text();
        auto rec = record("CLERK", e.today, 1);
        EXPECT_EQ(rec.line_text, cal::fixed_text<52>("Edge")) << e.today;
        EXPECT_EQ(rec.stamp_date, cal::to_date8(e.today)) << e.today;
        EXPECT_EQ(rec.stamp_time, cal::to_time4(e.now)) << e.today;
    }
}

// The meeting screen reads back the date it shows: a search from the last day of 1999 lands on
// the first work day of 2000.
TEST_F(VncalCentury, FirstFreeTimeAcrossTheCentury) {
    masters({1999, 2000, 2027});
    write_day("BOB", "19991231", {{0, line("Holidays")}});
    auto n = node_at(utc(2027, 1, 4, 10), "ALICE");
    n->press({key::f2});
    // The set-up fields in screen order: date, time, duration, description, place, names.
    const char* typed[] = {"12/31/99", "9:00", "1:00", "Budget", "", "BOB"};
    for (int field = 0; field < 6; ++field) {
        if (!*typed[field]) continue;
        n->press({key::home});
        for (int i = 0; i < field; ++i) n->press({key::tab});
        n->press({key::f10, key::shift_tab});
        n->type(typed[field]);
    }
    n->press({key::esc, key::f2});
    n->then([&] {
        EXPECT_EQ(n->row(3).substr(0, 17), "01/03/00  8:30 AM") << n->screen_text();
        EXPECT_EQ(n->row_trimmed(0).substr(41), "for Monday January 3, 2000");
    });
    n->press({key::f1});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    auto rec = record("BOB", "20000103", 2);
    EXPECT_EQ(rec.line_kind, 'M');
    EXPECT_EQ(rec.stamp_date, cal::to_date8("20270104"));
}

// The print screen's From, shown with two year digits, and a To typed across the century.
TEST_F(VncalCentury, PrintRangeAcrossTheCentury) {
    masters({1999, 2000, 2027});
    write_day("CLERK", "19991231", {{0, line("Holidays")}});
    write_day("CLERK", "20000103", {{1, line("Back at work")}});
    auto n = node_at(utc(2027, 1, 4, 10));
    n->press({key::f3});
    alter_date(*n, "12/31/99");
    n->press({key::f6, key::f5});
    n->then([&] { EXPECT_EQ(n->row(11).substr(37, 8), "12/31/99") << n->screen_text(); });
    n->press({key::home, key::tab, key::tab, key::f10, key::shift_tab});
    n->type("1/3/00");
    n->press({key::f1, key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    EXPECT_NE(printed().find("Schedule for CLERK Friday December 31, 1999"), std::string::npos)
        << printed();
    EXPECT_NE(printed().find("Schedule for CLERK Monday January 3, 2000"), std::string::npos)
        << printed();
}

// The export's dates past 2000, past the 32-bit end of time and past 2100.
TEST_F(VncalCentury, ExportedDatesPastTheCentury) {
    masters({2038, 2100});
    write_day("CLERK", "20380119", {{2, line("Late night", 'I', "CLERK", "20380119", "0314")}});
    write_day("CLERK", "21000301", {{0, line("Conference", 'I', "CLERK", "21000228", "1200")}});
    platform::dos_services dos{config(), [] { return utc(2038, 1, 19, 3, 14, 8); }};
    velna::testing::scratch_dir nowhere;
    auto none = state_at(nowhere.path("nobody.sock"));
    ics_options opt;
    opt.user = "CLERK";
    std::ostringstream out, err;
    std::string cal_dir;
    ASSERT_EQ(export_ics(opt, dos, none, out, err, cal_dir), 0) << err.str();
    const std::string ics = out.str();
    for (const char* want : {"DTSTART:20380119T083000\r\n", "DTEND:20380119T090000\r\n",
                             "DTSTAMP:20380119T031400Z\r\n", "DTSTART;VALUE=DATE:21000301\r\n",
                             "DTEND;VALUE=DATE:21000302\r\n", "DTSTAMP:21000228T120000Z\r\n"})
        EXPECT_NE(ics.find(want), std::string::npos) << want << "\n" << ics;
}

}  // namespace
}  // namespace vncal::testing
