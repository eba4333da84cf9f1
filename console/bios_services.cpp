// The BIOS video and keyboard services as the programs call them.
#include "console/console.h"

namespace console {

console::console(platform::video& screen, platform::display_backend& display,
                 platform::dos_clock& clock, console_config cfg)
    : config(cfg), screen_(screen), display_(display), clock_(clock) {}

void console::scr_put_char_attr(int count, std::uint8_t ch, std::uint8_t attr) {
    screen_.write_char_attr(ch, attr, count);
}

void console::scr_put_char(int count, std::uint8_t ch) { screen_.write_char(ch, count); }

void console::scr_set_cursor(int row, int col) { screen_.set_cursor(row, col); }

std::uint16_t console::scr_get_cursor(int& row_out, int& col_out) const {
    row_out = screen_.cursor_row();
    col_out = screen_.cursor_col();
    return screen_.cursor_shape();
}

void console::scr_cursor_on() {
    if (normal_cursor_shape_ == 0)
        normal_cursor_shape_ = (scr_get_mode() & 0xFF) < 7 ? 0x0607 : 0x0B0C;
    screen_.set_cursor_shape(normal_cursor_shape_);
}

void console::scr_cursor_off() { screen_.set_cursor_shape(0x5000); }

void console::scr_scroll_up(screen_rect r, int lines, std::uint8_t attr) {
    screen_.scroll_up(r.left, r.top, r.right, r.bottom, lines, attr);
}

void console::scr_scroll_down(screen_rect r, int lines, std::uint8_t attr) {
    screen_.scroll_down(r.left, r.top, r.right, r.bottom, lines, attr);
}

std::uint16_t console::scr_get_mode() const { return screen_.get_mode(); }

std::uint16_t console::scr_set_mode(std::uint8_t mode) {
    screen_.set_mode(mode);
    return scr_get_mode();
}

void console::scr_tty(std::uint8_t ch) { screen_.teletype(ch); }

std::uint16_t console::kbd_wait() {
    for (;;) {
        if (auto key = display_.wait_key(screen_, -1)) return *key;
    }
}

bool console::kbd_ready() { return display_.key_ready(screen_); }

void console::scr_init(std::uint8_t attr) {
    cur_attr = 0x07;
    auto mode = static_cast<std::uint8_t>(scr_get_mode() & 0xFF);
    if (mode == 3) {
        display_kind = 1;
        cur_attr = attr;
    } else {
        display_kind = 7;
    }
    std::uint16_t m = scr_set_mode(mode);
    last_col = (m >> 8) - 1;
    centre_col = (m >> 8) / 2;
    scr_clear(display_kind == 1 ? attr : attr_mono);
}

void console::scr_clear(std::uint8_t attr) {
    scr_scroll_up(whole_screen, 0, display_kind == 1 ? attr : attr_mono);
    cur_row = cur_col = 0;
    scr_set_cursor(0, 0);
}

}  // namespace console
