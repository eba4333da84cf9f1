/*
 * Keeps the 25 by 80 cell page and a cursor that stays on it, and acts on both as the BIOS text
 * services do. Writes start at the cursor and leave it alone, while teletype output moves it and
 * scrolls the page when it runs off the last row. The attached display is called here for the beep
 * alone.
 */
#include "platform/screen/video.h"

#include <algorithm>

#include "platform/screen/display.h"

namespace platform {

namespace {
int clamp_row(int r) { return std::clamp(r, 0, screen_rows - 1); }
int clamp_col(int c) { return std::clamp(c, 0, screen_cols - 1); }
}  // namespace

void video::clear_all(std::uint8_t attr) {
    for (auto& row : cells_) row.fill(cell{' ', attr});
}

void video::put(int row, int col, cell c) {
    if (row >= 0 && row < screen_rows && col >= 0 && col < screen_cols) cells_[row][col] = c;
}

// The BIOS writes on past the row's end into the next rows, and stops at the end of the page.
void video::write_char_attr(std::uint8_t ch, std::uint8_t attr, int count) {
    // The cursor becomes one index over 2000 cells: row 3, column 70 is 310, so 20 copies fill
    // columns 70 to 79 and then 0 to 9 of row 4.
    int pos = row_ * screen_cols + col_;
    for (int i = 0; i < count && pos < screen_rows * screen_cols; ++i, ++pos)
        put(pos / screen_cols, pos % screen_cols, cell{ch, attr});
}

void video::write_char(std::uint8_t ch, int count) {
    int pos = row_ * screen_cols + col_;
    for (int i = 0; i < count && pos < screen_rows * screen_cols; ++i, ++pos) {
        int r = pos / screen_cols, c = pos % screen_cols;
        put(r, c, cell{ch, cells_[r][c].attr});
    }
}

void video::set_cursor(int row, int col) {
    row_ = clamp_row(row);
    col_ = clamp_col(col);
}

// Start line with bit 5 set, or a start line past the end line as 5000h gives, hides the cursor.
bool video::cursor_visible() const {
    int start = shape_ >> 8, end = shape_ & 0xFF;
    return (start & 0x20) == 0 && start <= end;
}

void video::scroll(int left, int top, int right, int bottom, int lines, std::uint8_t attr, bool up) {
    left = clamp_col(left);
    right = clamp_col(right);
    top = clamp_row(top);
    bottom = clamp_row(bottom);
    if (left > right || top > bottom) return;
    int height = bottom - top + 1;
    // Zero lines, or at least the full height, means no row has a source inside, so all are
    // blanked.
    if (lines <= 0 || lines >= height) lines = height;
    // Rows are filled from the edge the text moves towards, so a source is read before it is
    // overwritten. Down by 1 over rows 0 to 24: row 24 takes 23, and row 0 would need -1 and is
    // blanked.
    for (int i = 0; i < height; ++i) {
        int dst = up ? top + i : bottom - i;
        int src = up ? dst + lines : dst - lines;
        bool from_inside = up ? src <= bottom : src >= top;
        for (int c = left; c <= right; ++c)
            cells_[dst][c] = from_inside ? cells_[src][c] : cell{' ', attr};
    }
}

void video::scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr) {
    scroll(left, top, right, bottom, lines, attr, true);
}

void video::scroll_down(int left, int top, int right, int bottom, int lines, std::uint8_t attr) {
    scroll(left, top, right, bottom, lines, attr, false);
}

void video::set_mode(std::uint8_t mode) {
    mode_ = mode;
    clear_all(0x07);
    row_ = col_ = 0;
    shape_ = mode == 7 ? 0x0B0C : 0x0607;
}

void video::teletype(std::uint8_t ch) {
    switch (ch) {
        case 7:
            if (display_) display_->beep();
            return;
        case 8:
            if (col_ > 0) --col_;
            return;
        case 10:
            break;
        case 13:
            col_ = 0;
            return;
        default:
            put(row_, col_, cell{ch, cells_[row_][col_].attr});
            if (++col_ < screen_cols) return;
            col_ = 0;
            break;
    }
    if (row_ < screen_rows - 1) {
        ++row_;
    } else {
        // The attribute is read before the scroll, from column 0 after a wrap but from the current
        // column after a line feed.
        scroll_up(0, 0, screen_cols - 1, screen_rows - 1, 1, cells_[row_][col_].attr);
    }
}

}  // namespace platform
