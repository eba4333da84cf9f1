// Code page 437 on a terminal whose locale is not UTF-8: frame lines from the terminal's own
// line-drawing set (the VT100 letters that curses maps through acsc), every other glyph as
// its nearest ASCII character.
#pragma once
#include <cstdint>

namespace platform {

struct narrow_glyph {
    char ch;             // printable ASCII
    bool line_drawing;   // ch is a VT100 line-drawing letter: q, x, l, k, m, j, t, u, v, w, n
};

narrow_glyph cp437_to_narrow(std::uint8_t byte);

}  // namespace platform
