// The day view: drawing, recording, other users' days, the until copy and paging.
#include "calendar/lib/day_numbers.h"
#include "vncal_fixture.h"

namespace vncal::testing {
namespace {

// Every test here runs at each of calendar_clocks; dates are named as on the 1988 clock.
struct DayView : VncalAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, DayView, ::testing::ValuesIn(calendar_clocks), clock_name);

TEST_P(DayView, MenuThenDayViewOfTheOwnSchedule) {
    auto n = make_node();
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0), std::string(22, ' ') + "VELNA COMMUNICATIONS CALENDAR UTILITY");
        EXPECT_EQ(n->row_trimmed(10),
                  std::string(11, ' ') + "To select a function press the corresponding function key.");
        EXPECT_EQ(n->row_trimmed(24),
                  "F2:Schedule Meeting  F3:Individual Schedule  F5:Prt Individual Schedule F4:Quit");
    });
    n->press({key::f3});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0), "CLERK    Schedule display for " + shown("19880615") + " " +
                                         long_date("19880615"));
        EXPECT_EQ(n->row_trimmed(1), std::string(59, ' ') + "scheduled on    at");
        EXPECT_EQ(n->row(2).substr(0, 6), " 8:00 ");
        EXPECT_EQ(n->row(3).substr(0, 6), " 8:30 ");
        EXPECT_EQ(n->row(21).substr(0, 6), " 5:30 ");
        EXPECT_EQ(n->row_trimmed(22).substr(0, 5), "  All");
        EXPECT_EQ(n->row(22).substr(59, 5), "until");
        EXPECT_EQ(n->row_trimmed(23), "");
        EXPECT_EQ(n->row_trimmed(24),
                  "F1:Update F2:Meeting F3:Alter F4:Quit F5:Prt F6:Menu PgUp:Prev Day PgDn:Next Day");
    });
    n->press({key::f1});
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(18, 7), "update ");
        EXPECT_EQ(n->row_trimmed(23),
                  "F8:Restore line F9: Duplicate line F10:Erase line F7: Restore screen");
        EXPECT_EQ(n->row(24).substr(0, 12), "F1:DisplayF2");  // the word fills the 7 cells
    });
    n->press({key::f1});
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(18, 7), "display");
        EXPECT_EQ(n->row(24).substr(0, 11), "F1:Update F");
    });
    n->press({key::f6});
    n->then([&] { EXPECT_EQ(n->row(0).substr(22, 5), "VELNA"); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->screen_text();
    EXPECT_TRUE(n->display->steps.empty());
    EXPECT_FALSE(has_day("CLERK", on("19880615")));
}

TEST_P(DayView, TypedLineRecordedOnPageDown) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->press({key::down, key::down});  // line 3, 9:00
    n->type("Budget review");
    n->press({key::pgdn});
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0).substr(30), shown("19880616") + " " + long_date("19880616"))
            << n->screen_text();
        EXPECT_EQ(n->row(0).substr(18, 7), "update ");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    std::string bytes = day_bytes("CLERK", on("19880615"));
    ASSERT_EQ(bytes.size(), 1554u);
    std::string expected = "UI1000" + on("19880615") + "CLERK   " + std::string("Budget review") +
                           std::string(39, ' ');
    EXPECT_EQ(bytes.substr(74 * 3, 74), expected);
    const std::string blank = "  240000000301" + std::string(60, ' ');
    for (int i = 0; i < 21; ++i)
        if (i != 3) {
            EXPECT_EQ(bytes.substr(74 * static_cast<std::size_t>(i), 74), blank) << i;
        }
}

TEST_P(DayView, AnswerNKeepsTheScreenAndWritesNothing) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->type("Budget review");
    n->press({key::pgdn});
    n->type("n");
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 57), "Data not recorded - to restore screen press f7           ");
        EXPECT_EQ(n->row(2).substr(6, 13), "Budget review");
        EXPECT_EQ(n->row_trimmed(0).substr(30, 8), shown("19880615"));
    });
    n->press({key::f7});
    n->then([&] { EXPECT_EQ(n->row(2).substr(6, 13), std::string(13, ' ')); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", on("19880615")));
}

}  // namespace
}  // namespace vncal::testing

namespace vncal::testing {
namespace {

// Home is the user field; Shift-Tab from there wraps to the until field, once more to line 0.
void go_to_user(node& n) { n.press({key::home}); }
void go_to_until(node& n) { n.press({key::home, key::shift_tab}); }
void go_to_day_line(node& n) { n.press({key::home, key::shift_tab, key::shift_tab}); }
void go_to_date(node& n) { n.press({key::home, key::tab}); }
void replace_field(node& n, std::string_view text) {
    n.press({key::f10, key::shift_tab});
    n.type(text);
}
void show_user(node& n, std::string_view user) {
    go_to_user(n);
    n.press({key::f10, key::home});
    n.type(user);
    n.press({key::f3});
}

TEST_P(DayView, AnotherUsersDayMasksPrivateLinesAndRefusesUpdate) {
    write_day("BOB", on("19880615"),
              {{3, line("*dentist")},
               {5, line("Sales call")},
               {7, line("Planning", 'M', "ALICE", "19880601", "1400")}});
    auto n = make_node();
    n->press({key::f3});
    show_user(*n, "bob");
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(0, 8), "BOB     ");
        EXPECT_EQ(n->row_trimmed(4).substr(0, 20), " 9:00 *time occupied");
        EXPECT_EQ(n->row(4).substr(59), std::string(9, ' ') + month_day("19880610") + "  9:15 ");
        EXPECT_EQ(n->row(6).substr(6, 10), "Sales call");
        EXPECT_EQ(n->row(8).substr(59), "ALICE    " + month_day("19880601") + "  2:00 ");
    });
    n->press({key::f1});
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 39), "You are not cleared to update this file");
        EXPECT_EQ(n->row(0).substr(18, 7), "display");
    });
    n->press({key::pgdn});
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), shown("19880616")); });
    n->press({key::f6, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(n->p->shown_user, "\\BOB");
    EXPECT_EQ(record("BOB", on("19880615"), 3).line_text[0], '*');
}

// While CLERK looks at BOB's day, BOB's own VNCAL on another node opens, changes and records it.
TEST_P(DayView, OwnerRecordsTheDayAnotherUserIsViewing) {
    write_day("BOB", on("19880615"), {{5, line("Sales call")}});
    auto clerk = make_node("CLERK");
    clerk->press({key::f3});
    show_user(*clerk, "BOB");
    clerk->then([&] {
        EXPECT_EQ(clerk->row(6).substr(6, 10), "Sales call");
        auto bob = make_node("BOB");
        bob->press({key::f3});
        bob->then([&] { EXPECT_EQ(bob->row(1).substr(0, 11), "           ") << bob->screen_text(); });
        bob->press({key::f1, key::down, key::down});
        bob->type("Budget review");
        bob->press({key::f1});
        bob->type("y");
        bob->press({key::f4});
        EXPECT_EQ(bob->run(master88), 0) << bob->screen_text();
    });
    clerk->press({key::f3});  // the view again: BOB's new line
    clerk->then([&] { EXPECT_EQ(clerk->row(4).substr(6, 13), "Budget review"); });
    clerk->press({key::f4});
    EXPECT_EQ(clerk->run(master88), 0);
    EXPECT_EQ(record("BOB", on("19880615"), 3).stamp_user, cal::fixed_text<8>("BOB"));
    EXPECT_EQ(record("BOB", on("19880615"), 5).line_state, 'U');
}

// The own day held by another node: "File in use", lines blank, no update until visited again.
TEST_P(DayView, OwnDayHeldElsewhereIsShownInUseNotFatal) {
    write_day("CLERK", on("19880615"), {{1, line("Sales call")}});
    platform::dos_services other{config()};
    int held = other.open("C:\\calendar\\CLERK\\" + on("19880615") + ".ACT", 2);
    ASSERT_GT(held, 0);
    auto n = make_node();
    n->press({key::f3});
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 11), "File in use");
        EXPECT_EQ(n->row(2).substr(6, 10), std::string(10, ' '));
    });
    n->press({key::f1});
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 11), "File in use");
        EXPECT_EQ(n->row(0).substr(18, 7), "display");
        other.close(held);
    });
    n->press({key::f3});  // visited again, now free
    n->then([&] { EXPECT_EQ(n->row(2).substr(6, 10), "Sales call"); });
    n->press({key::f1});
    n->then([&] { EXPECT_EQ(n->row(0).substr(18, 7), "update "); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->out.str();
}

// A day without a file when drawn; another node books a line in it meanwhile. Recording writes
// only the line the user typed, so the booking survives.
TEST_P(DayView, RecordingWritesOnlyTheChangedLines) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->type("Budget review");
    n->then([&] {
        write_day("CLERK", on("19880615"),
                  {{5, line("Planning", 'M', "ALICE", "19880614", "1100")}});
    });
    n->press({key::pgdn});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(record("CLERK", on("19880615"), 1).line_text, cal::fixed_text<52>("Budget review"));
    auto kept = record("CLERK", on("19880615"), 5);
    EXPECT_EQ(kept.line_state, 'U');
    EXPECT_EQ(kept.line_kind, 'M');
    EXPECT_EQ(kept.stamp_user, cal::fixed_text<8>("ALICE"));
}

TEST_P(DayView, ClearingAMeetingLineKeepsItsTextAndStamp) {
    write_day("CLERK", on("19880615"),
              {{3, line("Planning", 'M', "ALICE", "19880614", "1100")},
               {4, line("Planning", 'M', "ALICE", "19880614", "1100")}});
    auto n = make_node();
    n->press({key::f3, key::f1, key::down, key::down, key::f10});
    n->press({key::pgdn});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    auto cleared = record("CLERK", on("19880615"), 3);
    EXPECT_EQ(cleared.line_state, 'C');
    EXPECT_EQ(cleared.line_kind, 'M');
    EXPECT_EQ(cleared.line_text, cal::fixed_text<52>("Planning"));
    EXPECT_EQ(record("CLERK", on("19880615"), 4),
              line("Planning", 'M', "ALICE", "19880614", "1100"));
}

TEST_P(DayView, UserNamesAreTrimmedUpperCasedAndChecked) {
    auto n = make_node();
    n->press({key::f3});
    for (const char* bad : {"B*", "B?B", "..", "A\\B", "BO B", "NOBODY"}) {
        show_user(*n, bad);
        n->then([&, bad] {
            EXPECT_EQ(n->row(1).substr(0, 15), "Invalid User ID") << bad;
            EXPECT_EQ(n->p->shown_user, "\\CLERK") << bad;
        });
        n->press({key::f7});
    }
    show_user(*n, " carol");
    n->then([&] { EXPECT_EQ(n->row(0).substr(0, 8), "CAROL   "); });
    show_user(*n, "clerk");
    n->then([&] { EXPECT_EQ(n->row(0).substr(0, 8), "CLERK   "); });
    n->press({key::f1});  // the own schedule, whatever the case typed
    n->then([&] { EXPECT_EQ(n->row(0).substr(18, 7), "update "); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_P(DayView, UntilCopiesTheDayLine) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_day_line(*n);
    n->type("Conference");
    go_to_until(*n);
    n->type(month_day("19880618"));
    n->press({key::f3});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), shown("19880615")) << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->out.str();
    for (const char* d : {"19880615", "19880616", "19880617"})
        EXPECT_EQ(record("CLERK", on(d), 0).line_text, cal::fixed_text<52>("Conference")) << d;
    EXPECT_FALSE(has_day("CLERK", on("19880618")));
}

TEST_P(DayView, UntilNotLaterThanTheShownDayIsRefused) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_until(*n);
    n->type(month_day("19880615"));
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 25), "Must be latter than today"); });
    replace_field(*n, month_day("19880614"));
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 25), "Must be latter than today"); });
    replace_field(*n, "6/31");
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 12), "Invalid date"); });
    n->press({key::f7, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", on("19880615")));
}

// The copy into a year without a master is refused before anything is written.
TEST_P(DayView, UntilIntoAYearWithoutMasterWritesNothing) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_day_line(*n);
    n->type("Conference");
    go_to_until(*n);
    n->type(shown("19890105"));
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 51), no_master_for(1989)); });
    n->press({key::f7, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", on("19880615")));
}

// A day that another node holds stops the copy there; the run goes on.
TEST_P(DayView, UntilStopsAtADayHeldElsewhere) {
    write_day("CLERK", on("19880617"), {});
    platform::dos_services other{config()};
    int held = other.open("C:\\calendar\\CLERK\\" + on("19880617") + ".ACT", 0);
    ASSERT_GT(held, 0);
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_day_line(*n);
    n->type("Conference");
    go_to_until(*n);
    n->type(month_day("19880620"));
    n->press({key::f3});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 11), "File in use") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    other.close(held);
    EXPECT_EQ(record("CLERK", on("19880616"), 0).line_text, cal::fixed_text<52>("Conference"));
    EXPECT_EQ(record("CLERK", on("19880617"), 0).line_state, ' ');
    EXPECT_FALSE(has_day("CLERK", on("19880618")));
}

TEST_P(DayView, PageDownIntoTheNextYearSkipsItsHoliday) {
    cal::master_record m89 = master88;
    m89.holidays[0] = cal::to_date8(on("19890102"));
    write_master(year(1989), m89);
    auto n = make_node();
    n->press({key::f3});
    go_to_date(*n);
    replace_field(*n, month_day("19881230"));
    n->press({key::f3, key::pgdn});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0).substr(30), shown("19890103") + " " + long_date("19890103"))
            << n->screen_text();
    });
    n->press({key::pgup});
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), shown("19881230")); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_P(DayView, PageDownIntoAYearWithoutMasterStays) {
    auto n = make_node();
    n->press({key::f3});
    go_to_date(*n);
    replace_field(*n, month_day("19881230"));
    n->press({key::f3, key::pgdn});
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(30, 8), shown("19881230")) << n->screen_text();
        EXPECT_EQ(n->row(1).substr(0, 51), no_master_for(1989));
    });
    go_to_date(*n);
    replace_field(*n, shown("19890103"));
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 51), no_master_for(1989)); });
    n->press({key::f7, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(n->out.str(), "");
}

TEST_P(DayView, MasterWithEightSlotsShowsSevenPeriods) {
    cal::master_record m = master88;
    for (std::size_t s = 8; s < cal::slot_count; ++s) m.slot_times[s] = cal::no_time;
    write_master(year(1988), m);
    auto n = make_node();
    n->press({key::f3});
    n->then([&] {
        EXPECT_EQ(n->row(8).substr(0, 5), "11:00");
        EXPECT_EQ(n->row_trimmed(9), "");
        EXPECT_EQ(n->row(22).substr(0, 5), "  All");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(m), 0);
}

TEST_P(DayView, F2OffAMeetingLineSaysSo) {
    auto n = make_node();
    n->press({key::f3, key::f2});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 18), "not a meeting line"); });
    go_to_day_line(*n);
    n->press({key::f2});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 18), "not a meeting line"); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

}  // namespace
}  // namespace vncal::testing

namespace vncal::testing {
namespace {

// Recorded with F1, the view stays on the day: the next key asks nothing more.
TEST_P(DayView, RecordedLinesAreNotAskedForAgain) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->type("Budget review");
    n->press({key::f1});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(0).substr(18, 7), "display"); });
    n->press({key::pgdn});
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), shown("19880616")) << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(record("CLERK", on("19880615"), 1).line_text, cal::fixed_text<52>("Budget review"));
}

TEST_P(DayView, TruncatedDayFileEndsTheRunWithStatus1) {
    tree.write_file(day_file("CLERK", on("19880615")), "short");
    auto n = make_node();
    n->press({key::f3});
    EXPECT_EQ(n->run(master88), 1);
    EXPECT_EQ(n->out.str(), "Invalid device: I/O error (calendar error 6)\n");
}

TEST_P(DayView, PrintOffersTheDateTheDayViewLastShowed) {
    auto n = make_node();
    n->press({key::f3, key::pgdn, key::f6, key::f5});
    n->then([&] { EXPECT_EQ(n->row(11).substr(37, 8), shown("19880616")); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

}  // namespace
}  // namespace vncal::testing
