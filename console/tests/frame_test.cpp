#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "platform/dos/testing/test_clocks.h"

namespace {

using console::testing::headless_session;
using namespace std::chrono;

// A host clock a test moves by hand; TZ is UTC in tests.
struct manual_clock {
    system_clock::time_point now = system_clock::from_time_t(0);
    platform::dos_clock::host_now source() {
        return [this] { return now; };
    }
    void set(int y, int mo, int d, int h, int mi, int s) {
        now = platform::testing::utc(y, mo, d, h, mi, s);
    }
};

class Frame : public ::testing::Test {
protected:
    headless_session make(std::uint8_t mode = 3, console::console_config cfg = {}) {
        auto s = headless_session(tree.config(), mode, cfg, clock.source());
        return s;
    }
    platform::testing::temp_tree tree;
    manual_clock clock;
};

TEST_F(Frame, ClockTextsOnBothSettings) {
    struct {
        int h, m, s;
        char clock_12h;
        const char* text;
    } cases[] = {
        {0, 30, 0, 'a', "12:30:00 AM"}, {12, 0, 0, 'a', "12:00:00 PM"},
        {13, 1, 2, 'a', "01:01:02 PM"}, {9, 5, 7, 'a', "09:05:07 AM"},
        {13, 1, 2, 'x', "13:01:02   "},
    };
    for (const auto& c : cases) {
        console::console_config cfg;
        cfg.clock_12h = c.clock_12h;
        auto s = make(3, cfg);
        clock.set(1989, 1, 5, c.h, c.m, c.s);
        EXPECT_EQ(s.con().time_text(), c.text);
    }
    clock.set(1989, 1, 5, 10, 0, 0);
    EXPECT_EQ(make().con().date_text(0), "Jan 5, 1989");
    EXPECT_EQ(make().con().date_text(3), "01-05-89");
    console::console_config other;
    other.date_order_us = 'e';
    EXPECT_EQ(make(3, other).con().date_text(0), "5 Jan 1989");
    clock.set(2000, 12, 25, 10, 0, 0);
    EXPECT_EQ(make().con().date_text(3), "12-25-00");
}

// Today's dates and the last DOS can hold: the short style keeps the year's last two digits.
TEST_F(Frame, DateTextsPastTheCentury) {
    const struct {
        int y, mo, d, h, mi, s;
        const char *short_text, *long_text;
    } cases[] = {
        {2027, 1, 4, 10, 0, 0, "01-04-27", "Jan 4, 2027"},
        {2038, 1, 19, 3, 14, 8, "01-19-38", "Jan 19, 2038"},
        {2100, 3, 1, 0, 0, 0, "03-01-00", "Mar 1, 2100"},
        {2107, 12, 31, 23, 59, 59, "12-31-07", "Dec 31, 2107"},
        {2009, 9, 9, 9, 9, 9, "09-09-09", "Sep 9, 2009"},
    };
    for (const auto& c : cases) {
        clock.set(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(make().con().date_text(3), c.short_text);
        EXPECT_EQ(make().con().date_text(0), c.long_text);
    }
    clock.set(2038, 1, 19, 3, 14, 8);
    EXPECT_EQ(make().con().time_text(), "03:14:08 AM");
}

TEST_F(Frame, ClockRedrawsTimeEverySecondAndDateOnlyWhenItChanges) {
    auto s = make();
    s.con().scr_init(0x17);
    clock.set(1989, 1, 5, 23, 59, 0);
    s.con().update_clock();
    EXPECT_EQ(s.row(0).substr(67, 11), "Jan 5, 1989");
    EXPECT_EQ(s.row(1).substr(67, 11), "11:59:00 PM");
    // Mark the date cells: a redraw of the date would overwrite the mark.
    s.con().scr_set_cursor(0, 67);
    s.con().scr_put_char_attr(11, 'X', 0x17);
    for (int sec = 1; sec < 60; ++sec) {
        clock.now += seconds(1);
        s.con().update_clock();
        ASSERT_EQ(s.row(1).substr(73, 2), (sec < 10 ? "0" : "") + std::to_string(sec));
    }
    EXPECT_EQ(s.row(0).substr(67, 11), std::string(11, 'X'));
    clock.now += seconds(1);  // midnight
    s.con().update_clock();
    EXPECT_EQ(s.row(0).substr(67, 11), "Jan 6, 1989");
    EXPECT_EQ(s.row(1).substr(67, 11), "12:00:00 AM");
    // No change of second: nothing is drawn.
    s.con().scr_set_cursor(1, 67);
    s.con().scr_put_char_attr(11, 'Y', 0x17);
    s.con().update_clock();
    EXPECT_EQ(s.row(1).substr(67, 11), std::string(11, 'Y'));
}

TEST_F(Frame, PutTextWrapsAndStaysOnTheLastRow) {
    auto s = make();
    s.con().scr_init(0x17);
    s.con().put_text(24, 78, 0x74, "ABCD");
    EXPECT_EQ(s.row(24).substr(78), "AB");
    EXPECT_EQ(s.row(24).substr(0, 2), "CD");
    EXPECT_EQ(s.con().cur_row, 24);
    EXPECT_EQ(s.con().cur_col, 2);
    s.con().put_text(5, 79, 0x17, "XY");
    EXPECT_EQ(s.ch(5, 79), 'X');
    EXPECT_EQ(s.ch(6, 0), 'Y');
}

TEST_F(Frame, PutCentredAndMessageLine) {
    auto s = make();
    s.con().scr_init(0x17);
    s.con().put_centred(4, 40, "HELLO", 0x74);
    EXPECT_EQ(s.row(4).find("HELLO"), 38u);
    EXPECT_EQ(s.attr(4, 38), 0x74);
    s.con().scr_set_cursor(21, 79);
    s.con().scr_put_char_attr(1, 'Z', 0x17);
    s.con().show_message("DONE");
    EXPECT_EQ(s.row_trimmed(21), std::string(38, ' ') + "DONE" + std::string(37, ' ') + "Z");
    EXPECT_EQ(s.attr(21, 38), 0x74);
    s.con().clear_message();
    EXPECT_EQ(s.row_trimmed(21), std::string(79, ' ') + "Z");
}

TEST_F(Frame, MonochromeMapping) {
    auto s = make(7);
    s.con().scr_init(0x17);
    ASSERT_EQ(s.con().display_kind, 7);
    struct {
        std::uint8_t given, shown;
    } cases[] = {{0x74, 0x70}, {0x17, 0x07}, {0x9F, 0x87}, {0x14, 0x07}, {0x70, 0x07}};
    for (const auto& c : cases) {
        s.con().put_text(5, 0, c.given, "T");
        EXPECT_EQ(s.attr(5, 0), c.shown) << int(c.given);
    }
    s.con().put_text_n(6, 0, 0x9F, "NOTICE", 3);
    EXPECT_EQ(s.row_trimmed(6), "NOT");
    EXPECT_EQ(s.attr(6, 0), 0x07);
    s.con().show_message("MSG");
    EXPECT_EQ(s.attr(21, 39), 0x07);
    s.con().frame_line(3);
    EXPECT_EQ(s.ch(3, 79), 0xCD);
    EXPECT_EQ(s.attr(3, 0), 0x07);
}

TEST_F(Frame, ColourFrameAndFill) {
    auto s = make();
    s.con().scr_init(0x17);
    EXPECT_EQ(s.con().display_kind, 1);
    EXPECT_EQ(s.attr(10, 10), 0x17);
    s.con().frame_line(3);
    EXPECT_EQ(s.ch(3, 0), 0xCD);
    EXPECT_EQ(s.attr(3, 79), 0x14);
    s.con().scr_set_cursor(7, 0);
    s.con().scr_put_char_attr(80, '*', 0x70);
    EXPECT_EQ(s.row(7), std::string(80, '*'));
    EXPECT_EQ(s.ch(8, 0), ' ');
    int r = -1, c = -1;
    s.con().scr_get_cursor(r, c);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(c, 0);
}

TEST_F(Frame, SaveRestoreAreaRoundTrip) {
    auto s = make();
    s.con().scr_init(0x17);
    for (int r = 4; r <= 19; ++r)
        s.con().put_text(r, 0, static_cast<std::uint8_t>(0x10 + r), "ROW" + std::to_string(r));
    std::string before;
    for (int r = 4; r <= 19; ++r) before += s.row(r);
    s.con().save_restore_area(0, console::work_area);
    s.con().clear_rect(console::work_area);
    s.con().put_text(10, 5, 0x74, "HELP PAGE");
    s.con().save_restore_area(0, console::work_area);  // a second save keeps the first
    s.con().save_restore_area(1, console::work_area);
    std::string after;
    for (int r = 4; r <= 19; ++r) after += s.row(r);
    EXPECT_EQ(after, before);
    EXPECT_EQ(s.attr(12, 0), 0x1C);
}

TEST_F(Frame, LegendKeepsCursorAndBeepCounts) {
    auto s = make();
    s.con().scr_init(0x17);
    s.con().goto_rc(10, 12);
    const console::legend_entry legend[] = {{0, "F1=DEF  "}, {8, "F2=VIEW "}};
    s.con().draw_legend(legend);
    EXPECT_EQ(s.row_trimmed(24), "F1=DEF  F2=VIEW");
    int r, c;
    s.con().scr_get_cursor(r, c);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(c, 12);
    s.con().beep();
    EXPECT_EQ(s.beeps(), 1);
}

TEST_F(Frame, WaitKeyClockReturnsTheKeyAndEndsWhenKeysRunOut) {
    auto s = make();
    s.con().scr_init(0x17);
    s.press(console::key::f1);
    EXPECT_EQ(s.con().wait_key_clock(), console::key::f1);
    EXPECT_THROW(s.con().wait_key_clock(), platform::input_closed);
}

}  // namespace
