// Drawing video memory and the size notice on the terminal.
#include <string>

#include "platform/screen/cp437.h"
#include "platform/screen/cp437_narrow.h"
#include "platform/screen/terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace platform {

namespace {

// Turns one video cell into a curses cell: the character byte gives the glyph, the attribute byte
// the colour pair and video attributes. Both branches leave a single code point in cp, so the rest
// is shared.
cchar_t cell_glyph(cell c, colour_scheme scheme, int terminal_pairs, bool utf8) {
    attr_t a = A_NORMAL;
    char32_t cp;
    if (utf8) {
        cp = cp437_to_unicode(c.ch);
        // NUL and the no-break space are blank cells; a plain blank is what terminals copy.
        if (cp == 0 || cp == 0xA0) cp = U' ';
    } else {
        narrow_glyph g = cp437_to_narrow(c.ch);
        cp = static_cast<unsigned char>(g.ch);
        // With this attribute a letter is drawn from the terminal's line-drawing set: 0xCD arrives
        // as 'q' and shows as a horizontal line.
        if (g.line_drawing) a |= A_ALTCHARSET;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cp), L'\0'};
    cell_style st = style_for(c.attr, scheme, terminal_pairs);
    if (st.bold) a |= A_BOLD;
    if (st.blink) a |= A_BLINK;
    if (st.reverse) a |= A_REVERSE;
    cchar_t out;
    setcchar(&out, text, a, static_cast<short>(st.pair), nullptr);
    return out;
}

}  // namespace

void terminal_display::show(const video& screen) {
    if (too_small_) {
        draw_notice();
    } else {
        if (notice_shown_) {
            erase();
            notice_shown_ = false;
            // Without a remembered screen draw_rows() draws every cell again, which is needed
            // because the notice has replaced them.
            shown_.reset();
        }
        draw_rows(screen);
        int want = screen.cursor_visible() ? 1 : 0;
        if (want != cursor_state_) {
            curs_set(want);
            leaveok(stdscr, want == 0);
            cursor_state_ = want;
        }
        // Comes after draw_rows(), whose writes move the curses cursor.
        if (want) move(screen.cursor_row(), screen.cursor_col());
    }
    refresh();
}

// Row by row, the span between the first and the last changed cell.
void terminal_display::draw_rows(const video& screen) {
    bool all = !shown_;
    if (all) {
        shown_.emplace();
        erase();
    }
    auto& shown = *shown_;
    cchar_t line[screen_cols];
    for (int r = 0; r < screen_rows; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < screen_cols; ++c) {
            // Changes at columns 5 and 9 give the span 5 to 9: five cells go to curses, the
            // unchanged 6 to 8 among them, from line[0] to line[4].
            if (all || screen.at(r, c) != shown[r][c]) {
                if (first < 0) first = c;
                last = c;
            }
        }
        if (first < 0) continue;
        for (int c = first; c <= last; ++c) {
            shown[r][c] = screen.at(r, c);
            line[c - first] = cell_glyph(shown[r][c], scheme_, terminal_pairs_, utf8_);
        }
        // The count is needed: line has no terminator and may hold cells of an earlier row beyond
        // it.
        mvadd_wchnstr(r, first, line, last - first + 1);
    }
}

void terminal_display::draw_notice() {
    if (notice_shown_) return;
    erase();
    curs_set(0);
    // Recorded so that show() sees a difference and turns a visible cursor on again.
    cursor_state_ = 0;
    std::string lines[] = {
        "This terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ".",
        "The program needs " + std::to_string(screen_cols) + " x " + std::to_string(screen_rows) +
            ".",
        "Enlarge the window, or press F4 to end.",
    };
    int r = 0;
    for (const auto& text : lines) {
        if (r >= rows_) break;
        mvaddnstr(r++, 0, text.c_str(), cols_);
    }
    notice_shown_ = true;
}

}  // namespace platform
