#include "news/page_edit.h"

#include <algorithm>

#include "console/keys.h"
#include "news/news_screen.h"

namespace news {

namespace {

char* page_row(vnnews& p, int screen_row) {
    return p.page.data() + (screen_row - page_top_row) * page_cols;
}

// The row's columns from..to shown again, keeping the attributes on the screen.
void show_columns(vnnews& p, int row, int from, int to) {
    const char* r = page_row(p, row);
    if (from <= to) {
        for (int c = from; c <= to; ++c) {
            p.con.scr_set_cursor(row, c);
            p.con.scr_put_char(1, static_cast<std::uint8_t>(r[c]));
        }
    } else {
        for (int c = from; c >= to; --c) {
            p.con.scr_set_cursor(row, c);
            p.con.scr_put_char(1, static_cast<std::uint8_t>(r[c]));
        }
    }
    news_set_cursor(p, p.con.cur_row, p.con.cur_col);
}

void delete_at_cursor(vnnews& p) {
    int row = p.con.cur_row, col = p.con.cur_col;
    char* r = page_row(p, row);
    std::copy(r + col + 1, r + page_cols, r + col);
    r[page_cols - 1] = ' ';
    show_columns(p, row, col, page_cols - 1);
}

void open_row_below(vnnews& p) {
    int row = p.con.cur_row;
    if (row >= last_page_row) return;
    char* below = page_row(p, row + 1);
    char* end = page_row(p, last_page_row) + page_cols;
    std::copy_backward(below, end - page_cols, end);
    std::fill(below, below + page_cols, ' ');
    p.con.scr_scroll_down({0, static_cast<std::uint8_t>(row + 1), 79, last_page_row}, 1,
                          shown_attr(p, attr_text));
    news_set_cursor(p, row + 1, 0);
}

void delete_row(vnnews& p) {
    int row = p.con.cur_row;
    char* here = page_row(p, row);
    char* end = page_row(p, last_page_row) + page_cols;
    std::copy(here + page_cols, end, here);
    std::fill(end - page_cols, end, ' ');
    if (row < last_page_row)
        p.con.scr_scroll_up({0, static_cast<std::uint8_t>(row), 79, last_page_row}, 1,
                            shown_attr(p, attr_text));
    else
        news_put_text(p, std::string(80, ' '), row, 0, attr_frame);
    news_set_cursor(p, row, 0);
}

}  // namespace

void type_char(vnnews& p, std::uint8_t ch) {
    int row = p.con.cur_row, col = p.con.cur_col;
    char* r = page_row(p, row);
    if (p.insert_mode) {
        std::copy_backward(r + col, r + page_cols - 1, r + page_cols);
        r[col] = ' ';
        show_columns(p, row, page_cols - 1, col);
    }
    r[col] = static_cast<char>(ch);
    p.con.scr_set_cursor(row, col);
    p.con.scr_put_char(1, ch);
    // Column 77 is as far as the cursor goes: a character typed there stays there, once.
    news_set_cursor(p, row, col < last_cursor_col ? col + 1 : col);
}

bool edit_page_key(vnnews& p, std::uint16_t key) {
    namespace k = console::key;
    int row = p.con.cur_row, col = p.con.cur_col;
    switch (key) {
        case k::home:
            news_set_cursor(p, page_top_row, 0);
            return true;
        case k::up:
            news_set_cursor(p, std::max(page_top_row, row - 1), col);
            return true;
        case k::down:
            news_set_cursor(p, std::min(last_page_row, row + 1), col);
            return true;
        case k::left:
            news_set_cursor(p, row, std::max(0, col - 1));
            return true;
        case k::right:
            news_set_cursor(p, row, std::min(last_cursor_col, col + 1));
            return true;
        case k::ins:
            p.insert_mode = !p.insert_mode;
            return true;
        case k::del:
            delete_at_cursor(p);
            return true;
        case k::f9:
            open_row_below(p);
            return true;
        case k::f10:
            delete_row(p);
            return true;
        default:
            break;
    }
    switch (ascii_of(key)) {
        case '\r':
            if (row < last_page_row) news_set_cursor(p, row + 1, 0);
            return true;
        case '\b':
            if (col >= 1) {
                news_set_cursor(p, row, col - 1);
                delete_at_cursor(p);
            }
            return true;
        default:
            break;
    }
    if (!typeable(ascii_of(key))) return false;
    type_char(p, ascii_of(key));
    return true;
}

}  // namespace news
