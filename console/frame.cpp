// The common screen frame: text with wrap, centred text, message line, legend, frame lines.
#include "console/console.h"

namespace console {

std::uint8_t console::mono_attr(std::uint8_t attr) const {
    if (display_kind != 7) return attr;
    if (attr == attr_notice) return attr_notice_mono;
    if (attr == attr_title) return attr_field;
    return attr_mono;
}

void console::put_text(int row, int col, std::uint8_t attr, std::string_view text) {
    write_text(row, col, mono_attr(attr), text);
}

// The counted variant has the narrower monochrome mapping: only titles keep a look of their own.
void console::put_text_n(int row, int col, std::uint8_t attr, std::string_view text, int n) {
    std::uint8_t mapped = display_kind != 7 ? attr : attr == attr_title ? attr_field : attr_mono;
    write_text(row, col, mapped, text.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)));
}

void console::write_text(int row, int col, std::uint8_t attr, std::string_view text) {
    cur_row = row;
    cur_col = col;
    cur_attr = attr;
    for (char ch : text) {
        if (cur_col > last_col) {
            cur_col = 0;
            if (cur_row != 24) ++cur_row;
        }
        scr_set_cursor(cur_row, cur_col);
        ++cur_col;
        scr_put_char_attr(1, static_cast<std::uint8_t>(ch), cur_attr);
    }
}

void console::put_centred(int row, int centre, std::string_view text, std::uint8_t attr) {
    put_text(row, centre - static_cast<int>(text.size()) / 2, attr, text);
}

void console::goto_rc(int row, int col) {
    cur_row = row;
    cur_col = col;
    scr_set_cursor(row, col);
}

void console::clear_rect(screen_rect rect) {
    scr_scroll_up(rect, 0, display_kind == 1 ? attr_text : attr_mono);
    goto_rc(rect.top, rect.left);
}

void console::clear_message() {
    scr_set_cursor(message_row, 0);
    scr_put_char_attr(last_col, ' ', display_kind == 1 ? attr_text : attr_mono);
    scr_set_cursor(cur_row, cur_col);
}

void console::show_message(std::string_view text) {
    int row = cur_row, col = cur_col;
    std::uint8_t attr = cur_attr;
    clear_message();
    put_centred(message_row, centre_col, text, display_kind == 1 ? attr_title : attr_mono);
    cur_row = row;
    cur_col = col;
    cur_attr = attr;
    scr_set_cursor(row, col);
}

void console::draw_legend(std::span<const legend_entry> items) {
    int row = cur_row, col = cur_col;
    scr_set_cursor(legend_row, 0);
    scr_put_char_attr(last_col, ' ', cur_attr);
    for (const auto& item : items) put_text(legend_row, item.col, attr_text, item.text);
    cur_row = row;
    cur_col = col;
    scr_set_cursor(row, col);
}

void console::frame_line(int row) {
    scr_set_cursor(row, 0);
    scr_put_char_attr(last_col + 1, 0xCD, display_kind == 1 ? attr_frame : attr_mono);
    scr_set_cursor(cur_row, cur_col);
}

}  // namespace console
