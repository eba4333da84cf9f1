// The header clock and the key wait that keeps it running.
#include "console/console.h"

namespace console {

// The date is compared whole: comparing one character would leave yesterday's date standing
// after midnight on days that end in the same digit.
void console::update_clock() {
    std::string date = date_text(0);
    std::string time = time_text();
    if (time == time_drawn_) return;
    int row = cur_row, col = cur_col;
    std::uint8_t attr = cur_attr;
    std::uint8_t clock_attr = display_kind == 1 ? attr_text : attr_mono;
    put_text(1, last_col - 12, clock_attr, time);
    time_drawn_ = time;
    if (date != date_drawn_) {
        put_text(0, last_col - 12, clock_attr, date);
        date_drawn_ = date;
    }
    cur_row = row;
    cur_col = col;
    cur_attr = attr;
    scr_set_cursor(row, col);
}

int console::ms_to_next_second() const {
    return (100 - clock_.time().hundredths) * 10 + 5;
}

// Sleeps on the keyboard until the next second instead of polling it.
std::uint16_t console::wait_key_clock() {
    for (;;) {
        update_clock();
        if (auto key = display_.wait_key(screen_, ms_to_next_second())) return *key;
    }
}

void console::save_restore_area(int mode, screen_rect rect) {
    if (mode == 0) {
        if (area_saved_) return;
        saved_area_.clear();
        saved_area_.reserve(static_cast<std::size_t>((rect.right - rect.left + 1) *
                                                     (rect.bottom - rect.top + 1) * 2));
        scr_cursor_off();
        for (int r = rect.top; r <= rect.bottom; ++r)
            for (int c = rect.left; c <= rect.right; ++c) {
                scr_set_cursor(r, c);
                platform::cell cell = screen_.read_at_cursor();
                saved_area_.push_back(cell.attr);
                saved_area_.push_back(cell.ch);
            }
        scr_cursor_on();
        area_saved_ = true;
    } else if (mode == 1) {
        if (!area_saved_) return;
        clear_rect(rect);
        scr_cursor_off();
        std::size_t i = 0;
        for (int r = rect.top; r <= rect.bottom; ++r)
            for (int c = rect.left; c <= rect.right && i + 1 < saved_area_.size(); ++c, i += 2) {
                scr_set_cursor(r, c);
                scr_put_char_attr(1, saved_area_[i + 1], saved_area_[i]);
            }
        scr_cursor_on();
        saved_area_.clear();
        area_saved_ = false;
    }
}

}  // namespace console
