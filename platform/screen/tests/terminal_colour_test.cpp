/*
 * Checks how PC attribute bytes become colour pairs and video attributes, as plain function calls
 * with no terminal open. A scheme is chosen from what the terminal reports, style_for() picks a
 * pair under it, and colours_of_pair() must lead back from that pair to the attribute's colours.
 */
#include "platform/screen/terminal_colour.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// curses colour numbers
constexpr int black = 0, red = 1, green = 2, yellow = 3, blue = 4, magenta = 5, cyan = 6,
              white = 7;

TEST(TerminalColour, BiosOrderSwapsRedAndBlue) {
    // Bits 0 and 2 trade places and bit 3 stays: 1 becomes 4, 6 becomes 3, and 9 becomes 12.
    int expected[16] = {black, blue, green, cyan, red, magenta, yellow, white,
                        8 + black, 8 + blue, 8 + green, 8 + cyan, 8 + red, 8 + magenta,
                        8 + yellow, 8 + white};
    for (int b = 0; b < 16; ++b) EXPECT_EQ(curses_colour(b), expected[b]) << b;
}

TEST(TerminalColour, SchemeFollowsTheTerminalAndNoColor) {
    EXPECT_EQ(choose_colour_scheme(true, 256, 65536, nullptr), colour_scheme::sixteen);
    EXPECT_EQ(choose_colour_scheme(true, 8, 64, nullptr), colour_scheme::eight);
    // Sixteen foregrounds on eight backgrounds need 128 pairs, so 64 pairs mean the smaller scheme
    // despite the 16 colours.
    EXPECT_EQ(choose_colour_scheme(true, 16, 64, nullptr), colour_scheme::eight);
    // An empty NO_COLOR counts as not set.
    EXPECT_EQ(choose_colour_scheme(true, 8, 64, ""), colour_scheme::eight);
    EXPECT_EQ(choose_colour_scheme(true, 256, 65536, "1"), colour_scheme::mono);
    EXPECT_EQ(choose_colour_scheme(false, 0, 0, nullptr), colour_scheme::mono);
    EXPECT_EQ(video_mode_for(colour_scheme::mono), 7);
    EXPECT_EQ(video_mode_for(colour_scheme::eight), 3);
}

// Every attribute gets a pair within the terminal's limit whose colours are the attribute's.
TEST(TerminalColour, EveryAttributeFindsItsOwnPair) {
    struct terminal {
        colour_scheme scheme;
        int pairs;
    } terminals[] = {{colour_scheme::eight, 64}, {colour_scheme::eight, 256},
                     {colour_scheme::sixteen, 128}, {colour_scheme::sixteen, 65536}};
    for (auto [scheme, pairs] : terminals) {
        std::set<int> used;
        for (int a = 0; a < 256; ++a) {
            auto attr = static_cast<std::uint8_t>(a);
            cell_style st = style_for(attr, scheme, pairs);
            ASSERT_GE(st.pair, 0);
            ASSERT_LT(st.pair, pairs);
            EXPECT_EQ(st.blink, a >= 0x80);
            int fg = a & 0x0F, bg = (a >> 4) & 7;
            // Attribute 0x1E has foreground 14 on background 1. Here the 8 turns into bold and
            // leaves 6, so the pair must hold curses colours 3 on 4.
            if (scheme == colour_scheme::eight) {
                EXPECT_EQ(st.bold, fg >= 8) << a;
                fg &= 7;
            }
            if (st.pair != 0) {
                auto c = colours_of_pair(scheme, pairs, st.pair);
                EXPECT_EQ(c.fg, curses_colour(fg)) << std::hex << a;
                EXPECT_EQ(c.bg, curses_colour(bg)) << std::hex << a;
            } else {
                EXPECT_EQ(fg, 7) << "pair 0 is white on black";
                EXPECT_EQ(bg, 0);
            }
            used.insert(st.pair);
        }
        // Together with the colour checks this shows that each pair of the scheme is used: 64 for
        // eight, 128 for sixteen.
        EXPECT_EQ(used.size(), static_cast<std::size_t>(pair_count(scheme)));
    }
}

TEST(TerminalColour, MonochromeIsNormalReverseAndBlink) {
    struct {
        std::uint8_t attr;
        bool reverse, blink;
    } cases[] = {{0x07, false, false}, {0x0F, false, false}, {0x70, true, false},
                 {0x87, false, true},  {0xF0, true, true},   {0x01, false, false}};
    for (auto c : cases) {
        // No pairs are needed here: mono leaves pair at 0, and neither a bright foreground (0x0F)
        // nor blue (0x01) changes the video.
        cell_style st = style_for(c.attr, colour_scheme::mono, 0);
        EXPECT_EQ(st.reverse, c.reverse) << int{c.attr};
        EXPECT_EQ(st.blink, c.blink) << int{c.attr};
        EXPECT_FALSE(st.bold);
        EXPECT_EQ(st.pair, 0);
    }
}

}  // namespace
}  // namespace platform
