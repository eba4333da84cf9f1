// The day view: drawing, recording, other users' days, the until copy and paging.
#include "calendar/lib/day_numbers.h"
#include "vncal_fixture.h"

namespace vncal::testing {
namespace {

TEST_F(VncalTest, MenuThenDayViewOfTheOwnSchedule) {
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
        EXPECT_EQ(n->row_trimmed(0), "CLERK    Schedule display for 06/15/88 Wednesday June 15, 1988");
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
    EXPECT_FALSE(has_day("CLERK", "19880615"));
}

TEST_F(VncalTest, TypedLineRecordedOnPageDown) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->press({key::down, key::down});  // line 3, 9:00
    n->type("Budget review");
    n->press({key::pgdn});
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0).substr(30), "06/16/88 Thursday June 16, 1988") << n->screen_text();
        EXPECT_EQ(n->row(0).substr(18, 7), "update ");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    std::string bytes = day_bytes("CLERK", "19880615");
    ASSERT_EQ(bytes.size(), 1554u);
    std::string expected = "UI100019880615CLERK   " + std::string("Budget review") + std::string(39, ' ');
    EXPECT_EQ(bytes.substr(74 * 3, 74), expected);
    const std::string blank = "  240000000301" + std::string(60, ' ');
    for (int i = 0; i < 21; ++i)
        if (i != 3) {
            EXPECT_EQ(bytes.substr(74 * static_cast<std::size_t>(i), 74), blank) << i;
        }
}

TEST_F(VncalTest, AnswerNKeepsTheScreenAndWritesNothing) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->type("Budget review");
    n->press({key::pgdn});
    n->type("n");
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 57), "Data not recorded - to restore screen press f7           ");
        EXPECT_EQ(n->row(2).substr(6, 13), "Budget review");
        EXPECT_EQ(n->row_trimmed(0).substr(30, 8), "06/15/88");
    });
    n->press({key::f7});
    n->then([&] { EXPECT_EQ(n->row(2).substr(6, 13), std::string(13, ' ')); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", "19880615"));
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

TEST_F(VncalTest, AnotherUsersDayMasksPrivateLinesAndRefusesUpdate) {
    write_day("BOB", "19880615", {{3, line("*dentist")}, {5, line("Sales call")},
                                   {7, line("Planning", 'M', "ALICE", "19880601", "1400")}});
    auto n = make_node();
    n->press({key::f3});
    show_user(*n, "bob");
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(0, 8), "BOB     ");
        EXPECT_EQ(n->row_trimmed(4).substr(0, 20), " 9:00 *time occupied");
        EXPECT_EQ(n->row(4).substr(59), std::string(9, ' ') + "06/10  9:15 ");
        EXPECT_EQ(n->row(6).substr(6, 10), "Sales call");
        EXPECT_EQ(n->row(8).substr(59), "ALICE    06/01  2:00 ");
    });
    n->press({key::f1});
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 39), "You are not cleared to update this file");
        EXPECT_EQ(n->row(0).substr(18, 7), "display");
    });
    n->press({key::pgdn});
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), "06/16/88"); });
    n->press({key::f6, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(n->p->shown_user, "\\BOB");
    EXPECT_EQ(record("BOB", "19880615", 3).line_text[0], '*');
}

// While CLERK looks at BOB's day, BOB's own VNCAL on another node opens, changes and records it.
TEST_F(VncalTest, OwnerRecordsTheDayAnotherUserIsViewing) {
    write_day("BOB", "19880615", {{5, line("Sales call")}});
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
    EXPECT_EQ(record("BOB", "19880615", 3).stamp_user, cal::fixed_text<8>("BOB"));
    EXPECT_EQ(record("BOB", "19880615", 5).line_state, 'U');
}

// The own day held by another node: "File in use", lines blank, no update until visited again.
TEST_F(VncalTest, OwnDayHeldElsewhereIsShownInUseNotFatal) {
    write_day("CLERK", "19880615", {{1, line("Sales call")}});
    platform::dos_services other{config()};
    int held = other.open("C:\\calendar\\CLERK\\19880615.ACT", 2);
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
TEST_F(VncalTest, RecordingWritesOnlyTheChangedLines) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->type("Budget review");
    n->then([&] {
        write_day("CLERK", "19880615", {{5, line("Planning", 'M', "ALICE", "19880614", "1100")}});
    });
    n->press({key::pgdn});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(record("CLERK", "19880615", 1).line_text,
              cal::fixed_text<52>("Budget review"));
    auto kept = record("CLERK", "19880615", 5);
    EXPECT_EQ(kept.line_state, 'U');
    EXPECT_EQ(kept.line_kind, 'M');
    EXPECT_EQ(kept.stamp_user, cal::fixed_text<8>("ALICE"));
}

TEST_F(VncalTest, ClearingAMeetingLineKeepsItsTextAndStamp) {
    write_day("CLERK", "19880615", {{3, line("Planning", 'M', "ALICE", "19880614", "1100")},
                                     {4, line("Planning", 'M', "ALICE", "19880614", "1100")}});
    auto n = make_node();
    n->press({key::f3, key::f1, key::down, key::down, key::f10});
    n->press({key::pgdn});
    n->type("y");
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    auto cleared = record("CLERK", "19880615", 3);
    EXPECT_EQ(cleared.line_state, 'C');
    EXPECT_EQ(cleared.line_kind, 'M');
    EXPECT_EQ(cleared.line_text, cal::fixed_text<52>("Planning"));
    EXPECT_EQ(record("CLERK", "19880615", 4), line("Planning", 'M', "ALICE", "19880614", "1100"));
}

TEST_F(VncalTest, UserNamesAreTrimmedUpperCasedAndChecked) {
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

TEST_F(VncalTest, UntilCopiesTheDayLine) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_day_line(*n);
    n->type("Conference");
    go_to_until(*n);
    n->type("6/18");
    n->press({key::f3});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), "06/15/88") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->out.str();
    for (const char* d : {"19880615", "19880616", "19880617"})
        EXPECT_EQ(record("CLERK", d, 0).line_text, cal::fixed_text<52>("Conference")) << d;
    EXPECT_FALSE(has_day("CLERK", "19880618"));
}

TEST_F(VncalTest, UntilNotLaterThanTheShownDayIsRefused) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_until(*n);
    n->type("6/15");
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 25), "Must be latter than today"); });
    replace_field(*n, "6/14");
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 25), "Must be latter than today"); });
    replace_field(*n, "6/31");
    n->press({key::f3});
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 12), "Invalid date"); });
    n->press({key::f7, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", "19880615"));
}

// The copy into a year without a master is refused before anything is written.
TEST_F(VncalTest, UntilIntoAYearWithoutMasterWritesNothing) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_day_line(*n);
    n->type("Conference");
    go_to_until(*n);
    n->type("1/5/89");
    n->press({key::f3});
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 51), "No master file, Use vncalmas to create YEAR1989.MAS");
    });
    n->press({key::f7, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", "19880615"));
}

// A day that another node holds stops the copy there; the run goes on.
TEST_F(VncalTest, UntilStopsAtADayHeldElsewhere) {
    write_day("CLERK", "19880617", {});
    platform::dos_services other{config()};
    int held = other.open("C:\\calendar\\CLERK\\19880617.ACT", 0);
    ASSERT_GT(held, 0);
    auto n = make_node();
    n->press({key::f3, key::f1});
    go_to_day_line(*n);
    n->type("Conference");
    go_to_until(*n);
    n->type("6/20");
    n->press({key::f3});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(1).substr(0, 11), "File in use") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    other.close(held);
    EXPECT_EQ(record("CLERK", "19880616", 0).line_text, cal::fixed_text<52>("Conference"));
    EXPECT_EQ(record("CLERK", "19880617", 0).line_state, ' ');
    EXPECT_FALSE(has_day("CLERK", "19880618"));
}

TEST_F(VncalTest, PageDownIntoTheNextYearSkipsItsHoliday) {
    cal::master_record m89 = master88;
    m89.holidays[0] = cal::to_date8("19890102");
    write_master(1989, m89);
    auto n = make_node();
    n->press({key::f3});
    go_to_date(*n);
    replace_field(*n, "12/30");
    n->press({key::f3, key::pgdn});
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(0).substr(30), "01/03/89 Tuesday January 3, 1989") << n->screen_text();
    });
    n->press({key::pgup});
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), "12/30/88"); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

TEST_F(VncalTest, PageDownIntoAYearWithoutMasterStays) {
    auto n = make_node();
    n->press({key::f3});
    go_to_date(*n);
    replace_field(*n, "12/30");
    n->press({key::f3, key::pgdn});
    n->then([&] {
        EXPECT_EQ(n->row(0).substr(30, 8), "12/30/88") << n->screen_text();
        EXPECT_EQ(n->row(1).substr(0, 51), "No master file, Use vncalmas to create YEAR1989.MAS");
    });
    go_to_date(*n);
    replace_field(*n, "1/3/89");
    n->press({key::f3});
    n->then([&] {
        EXPECT_EQ(n->row(1).substr(0, 51), "No master file, Use vncalmas to create YEAR1989.MAS");
    });
    n->press({key::f7, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(n->out.str(), "");
}

TEST_F(VncalTest, MasterWithEightSlotsShowsSevenPeriods) {
    cal::master_record m = master88;
    for (std::size_t s = 8; s < cal::slot_count; ++s) m.slot_times[s] = cal::no_time;
    write_master(1988, m);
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

TEST_F(VncalTest, F2OffAMeetingLineSaysSo) {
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
TEST_F(VncalTest, RecordedLinesAreNotAskedForAgain) {
    auto n = make_node();
    n->press({key::f3, key::f1});
    n->type("Budget review");
    n->press({key::f1});
    n->type("y");
    n->then([&] { EXPECT_EQ(n->row(0).substr(18, 7), "display"); });
    n->press({key::pgdn});
    n->then([&] { EXPECT_EQ(n->row(0).substr(30, 8), "06/16/88") << n->screen_text(); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_EQ(record("CLERK", "19880615", 1).line_text, cal::fixed_text<52>("Budget review"));
}

TEST_F(VncalTest, TruncatedDayFileEndsTheRunWithStatus1) {
    tree.write_file(day_file("CLERK", "19880615"), "short");
    auto n = make_node();
    n->press({key::f3});
    EXPECT_EQ(n->run(master88), 1);
    EXPECT_EQ(n->out.str(), "Invalid device: I/O error (calendar error 6)\n");
}

TEST_F(VncalTest, PrintOffersTheDateTheDayViewLastShowed) {
    auto n = make_node();
    n->press({key::f3, key::pgdn, key::f6, key::f5});
    n->then([&] { EXPECT_EQ(n->row(11).substr(37, 8), "06/16/88"); });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
}

}  // namespace
}  // namespace vncal::testing
