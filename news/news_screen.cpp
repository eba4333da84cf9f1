#include "news/news_screen.h"

namespace news {

std::uint8_t shown_attr(const vnnews& p, std::uint8_t attr) {
    return p.con.display_kind == 1 ? attr : attr_plain;
}

void news_set_cursor(vnnews& p, int row, int col) {
    p.con.cur_row = row;
    p.con.cur_col = col;
    p.con.scr_set_cursor(row, col);
}

void news_put_text(vnnews& p, std::string_view text, int row, int col, std::uint8_t attr) {
    std::uint8_t a = shown_attr(p, attr);
    for (char c : text) {
        if (row <= 24) {
            p.con.scr_set_cursor(row, col);
            p.con.scr_put_char_attr(1, static_cast<std::uint8_t>(c), a);
        }
        if (++col > 79) {
            col = 0;
            ++row;
        }
    }
    p.con.cur_row = row;
    p.con.cur_col = col;
    if (row <= 24) p.con.scr_set_cursor(row, col);
}

void news_put_centred(vnnews& p, int row, int centre, std::string_view text, std::uint8_t attr) {
    news_put_text(p, text, row, centre - static_cast<int>(text.size()) / 2, attr);
}

void frame_line(vnnews& p, int row) {
    news_put_text(p, std::string(80, '\xCD'), row, 0, attr_frame);
}

void blank_screen(vnnews& p, std::uint8_t attr) {
    blank_rows(p, 0, 24, attr);
}

void blank_rows(vnnews& p, int top, int bottom, std::uint8_t attr) {
    p.con.scr_scroll_up({0, static_cast<std::uint8_t>(top), 79, static_cast<std::uint8_t>(bottom)},
                        0, shown_attr(p, attr));
}

void message(vnnews& p, int row, std::string_view text) {
    news_put_text(p, text, row, 0, attr_text);
}

int news_line_input(vnnews& p, std::string& buf, int max) {
    buf.clear();
    for (;;) {
        std::uint16_t key = p.con.kbd_wait();
        std::uint8_t ch = ascii_of(key);
        if (ch == '\r') return static_cast<int>(buf.size());
        if (ch == 0x1B) {
            buf.clear();
            return -1;
        }
        if (ch == '\b') {
            if (buf.empty()) continue;
            buf.pop_back();
            news_set_cursor(p, p.con.cur_row, p.con.cur_col - 1);
            p.con.scr_put_char_attr(1, ' ', shown_attr(p, attr_input));
            continue;
        }
        if (!typeable(ch) || static_cast<int>(buf.size()) >= max) continue;
        buf.push_back(static_cast<char>(ch));
        p.con.scr_put_char_attr(1, ch, shown_attr(p, attr_input));
        news_set_cursor(p, p.con.cur_row, p.con.cur_col + 1);
    }
}

}  // namespace news
