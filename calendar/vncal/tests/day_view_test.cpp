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
        if (i != 3) EXPECT_EQ(bytes.substr(74 * static_cast<std::size_t>(i), 74), blank) << i;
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
