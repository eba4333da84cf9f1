// PC attribute bytes as terminal colours and video attributes, for what the terminal can show.
// Kept free of curses so that the mapping is testable on its own.
#pragma once
#include <cstdint>

namespace platform {

enum class colour_scheme {
    mono,     // mode 7: normal, reverse and blinking video only
    eight,    // 8 colours, bright foregrounds as bold
    sixteen,  // 16 foreground colours
};

// has_colours, colours and pairs as curses reports them; no_color is NO_COLOR's value.
colour_scheme choose_colour_scheme(bool has_colours, int colours, int pairs, const char* no_color);

// The BIOS video mode a session starts in on such a terminal.
inline std::uint8_t video_mode_for(colour_scheme s) { return s == colour_scheme::mono ? 7 : 3; }

// BIOS colours are blue 1, green 2, red 4; curses has red 1 and blue 4.
constexpr int curses_colour(int bios_colour) {
    return (bios_colour & 0x8) | (bios_colour & 1) << 2 | (bios_colour & 2) | (bios_colour & 4) >> 2;
}

struct cell_style {
    int pair = 0;        // colour pair number
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// The colour pairs a scheme uses, each foreground/background combination once. Pair 0 cannot
// be set (curses draws it white on black), so white on black takes it when the terminal has no
// spare pair; with one to spare, pair numbers start at 1 (pair_first).
int pair_first(colour_scheme s, int terminal_pairs);
int pair_count(colour_scheme s);
struct pair_colours {
    int fg, bg;  // curses colour numbers
};
pair_colours colours_of_pair(colour_scheme s, int terminal_pairs, int pair);

cell_style style_for(std::uint8_t attr, colour_scheme s, int terminal_pairs);

}  // namespace platform
