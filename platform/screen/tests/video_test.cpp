/*
 * Drives the video class through its public calls and reads the cells back, with a headless
 * display attached where a beep has to be counted. Each test builds its own video, so no state
 * passes between tests. Inside the scroll test the screen is refilled before each scroll, since
 * the one before has changed the cells.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/headless.h"
#include "platform/screen/video.h"

namespace {

std::string row_text(const platform::video& v, int r, int from = 0, int n = 80) {
    std::string s;
    for (int c = from; c < from + n; ++c) s += static_cast<char>(v.at(r, c).ch);
    return s;
}

// Rows 0 to 24 hold the letters A to Y, so a moved row can be told by its letter.
void fill_rows(platform::video& v) {
    for (int r = 0; r < 25; ++r) {
        v.set_cursor(r, 0);
        v.write_char_attr(static_cast<std::uint8_t>('A' + r), 0x17, 80);
    }
}

TEST(Video, ScrollUpAndDownInsideARectangle) {
    platform::video v;
    fill_rows(v);
    // Row 4 takes row 6, a G, between the untouched E cells of columns 9 and 20; rows 18 and 19
    // have no source left and turn blank in 70h.
    v.scroll_up(10, 4, 19, 19, 2, 0x70);
    EXPECT_EQ(row_text(v, 4, 9, 12), "EGGGGGGGGGGE");
    EXPECT_EQ(row_text(v, 17, 10, 10), std::string(10, 'T'));
    EXPECT_EQ(row_text(v, 18, 10, 10), std::string(10, ' '));
    EXPECT_EQ(v.at(19, 10).attr, 0x70);
    EXPECT_EQ(v.at(19, 9).ch, 'T');

    fill_rows(v);
    v.scroll_down(0, 0, 79, 24, 1, 0x07);
    EXPECT_EQ(row_text(v, 0), std::string(80, ' '));
    EXPECT_EQ(row_text(v, 24), std::string(80, 'X'));

    fill_rows(v);
    v.scroll_up(0, 0, 79, 24, 0, 0x17);  // 0 lines blanks the whole rectangle
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_text(v, r), std::string(80, ' '));
    EXPECT_EQ(v.at(24, 79).attr, 0x17);
}

TEST(Video, WritesKeepTheCursorAndTeletypeMovesIt) {
    platform::video v;
    platform::headless_display display;
    v.attach(&display);
    v.set_cursor(3, 70);
    v.write_char_attr('x', 0x74, 3);
    EXPECT_EQ(v.cursor_col(), 70);
    v.write_char('y', 1);
    EXPECT_EQ(v.at(3, 70).ch, 'y');
    EXPECT_EQ(v.at(3, 70).attr, 0x74);
    v.set_cursor(24, 79);
    v.teletype('Z');  // last cell: the screen scrolls up a line
    EXPECT_EQ(v.at(23, 79).ch, 'Z');
    EXPECT_EQ(v.cursor_row(), 24);
    EXPECT_EQ(v.cursor_col(), 0);
    v.teletype(7);
    EXPECT_EQ(display.beeps(), 1);
    EXPECT_EQ(v.at(24, 0).ch, ' ');
}

TEST(Video, ModeAndCursorShape) {
    platform::video v(7);
    EXPECT_EQ(v.get_mode(), 0x5007);
    v.set_cursor_shape(0x5000);
    EXPECT_FALSE(v.cursor_visible());
    v.set_cursor_shape(0x0B0C);
    EXPECT_TRUE(v.cursor_visible());
    v.set_cursor(5, 5);
    v.write_char_attr('q', 0x70, 1);
    v.set_mode(3);
    EXPECT_EQ(v.get_mode(), 0x5003);
    EXPECT_EQ(v.at(5, 5).ch, ' ');
    EXPECT_EQ(v.cursor_row(), 0);
}

}  // namespace
