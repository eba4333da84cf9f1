/*
 * Turns PC text attributes into curses styles and numbers the colour pairs they use. The scheme
 * and the terminal's pair count fix where the block of pairs starts. Numbering a pair and reading
 * it back need the same two values, or cells get wrong colours.
 */
#include "platform/screen/terminal_colour.h"

namespace platform {

namespace {
int foregrounds(colour_scheme s) { return s == colour_scheme::sixteen ? 16 : 8; }

// Within the block of pairs, white (7) on black comes first so that it can be pair 0.
int pair_index(colour_scheme s, int fg, int bg) { return bg * foregrounds(s) + (fg ^ 7); }
}  // namespace

colour_scheme choose_colour_scheme(bool has_colours, int colours, int pairs, const char* no_color) {
    if (no_color != nullptr && *no_color != '\0') return colour_scheme::mono;
    if (!has_colours || colours < 8 || pairs < 64) return colour_scheme::mono;
    if (colours >= 16 && pairs >= 128) return colour_scheme::sixteen;
    return colour_scheme::eight;
}

int pair_count(colour_scheme s) { return s == colour_scheme::mono ? 0 : foregrounds(s) * 8; }

// Curses does not let pair 0 be redefined, so it is used only when none is spare: eight colours
// start at 0 with 64 pairs, at 1 with 256.
int pair_first(colour_scheme s, int terminal_pairs) { return terminal_pairs > pair_count(s) ? 1 : 0; }

pair_colours colours_of_pair(colour_scheme s, int terminal_pairs, int pair) {
    // Undoes pair_index: in eight colours starting at 1, pair 10 is index 9, so foreground 1 ^ 7 =
    // 6 on background 1.
    int index = pair - pair_first(s, terminal_pairs);
    int fg = (index % foregrounds(s)) ^ 7;
    int bg = index / foregrounds(s);
    return {curses_colour(fg), curses_colour(bg)};
}

cell_style style_for(std::uint8_t attr, colour_scheme s, int terminal_pairs) {
    cell_style st;
    st.blink = (attr & 0x80) != 0;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    switch (s) {
        case colour_scheme::mono:
            st.reverse = bg == 7;
            break;
        case colour_scheme::eight:
            st.bold = fg >= 8;
            st.pair = pair_first(s, terminal_pairs) + pair_index(s, fg & 7, bg);
            break;
        case colour_scheme::sixteen:
            st.pair = pair_first(s, terminal_pairs) + pair_index(s, fg, bg);
            break;
    }
    return st;
}

}  // namespace platform
