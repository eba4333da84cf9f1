#include "console/vnkeys/vnkeys.h"

#include <array>
#include <cstdio>
#include <deque>
#include <string>

#include "console/key_names.h"
#include "console/keys.h"

namespace vnkeys {

namespace {

using console::legend_entry;

constexpr std::array<legend_entry, 3> legend{{{0, "F2=GLYPHS"}, {12, "F3=COLOURS"}, {24, "F4=QUIT"}}};
constexpr int history_size = 10;

std::string hex4(std::uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

std::string hex2(unsigned v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    return buf;
}

void draw_frame(console::console& con) {
    con.scr_clear(console::attr_text);
    con.put_text(0, 0, console::attr_text, "VNKEYS");
    con.put_centred(1, con.centre_col, "KEYBOARD CHECK", console::attr_text);
    con.frame_line(3);
    con.frame_line(20);
    con.draw_legend(legend);
}

void draw_keys(console::console& con, const std::deque<std::uint16_t>& history) {
    con.clear_rect(console::work_area);
    con.put_centred(4, con.centre_col, "PRESS ANY KEY", console::attr_title);
    con.put_text(6, 20, console::attr_text, "KEY WORD   NAME");
    int row = 8;
    for (std::uint16_t k : history) {
        con.put_text(row, 20, row == 8 ? console::attr_title : console::attr_text,
                     hex4(k) + "       " + console::key_name(k));
        ++row;
    }
}

// 16 x 16 glyphs, row and column headed by their hex digit.
void draw_glyphs(console::console& con) {
    con.clear_rect(console::work_area);
    for (int hi = 0; hi < 16; ++hi) {
        con.put_text(4 + hi, 20, console::attr_title, hex2(static_cast<unsigned>(hi) << 4));
        for (int lo = 0; lo < 16; ++lo) {
            con.scr_set_cursor(4 + hi, 24 + lo * 2);
            con.scr_put_char_attr(1, static_cast<std::uint8_t>(hi << 4 | lo), console::attr_text);
        }
    }
}

// Every attribute byte drawn in itself.
void draw_colours(console::console& con) {
    con.clear_rect(console::work_area);
    for (int hi = 0; hi < 16; ++hi)
        for (int lo = 0; lo < 16; ++lo) {
            auto attr = static_cast<std::uint8_t>(hi << 4 | lo);
            std::string text = hex2(attr);
            con.scr_set_cursor(4 + hi, 8 + lo * 4);
            con.scr_put_char_attr(1, static_cast<std::uint8_t>(text[0]), attr);
            con.scr_set_cursor(4 + hi, 9 + lo * 4);
            con.scr_put_char_attr(1, static_cast<std::uint8_t>(text[1]), attr);
        }
}

}  // namespace

int run(console::console& con) {
    con.scr_init(console::attr_text);
    draw_frame(con);
    std::deque<std::uint16_t> history;
    draw_keys(con, history);
    con.scr_cursor_off();
    for (;;) {
        std::uint16_t k = con.wait_key_clock();
        if (k == console::key::f4) break;
        if (k == console::key::f2 || k == console::key::f3) {
            if (k == console::key::f2)
                draw_glyphs(con);
            else
                draw_colours(con);
            con.show_message("STRIKE ANY KEY");
            con.wait_key_clock();
            con.clear_message();
        }
        history.push_front(k);
        if (history.size() > history_size) history.pop_back();
        draw_keys(con, history);
    }
    con.scr_cursor_on();
    con.scr_clear(console::attr_mono);
    return 0;
}

}  // namespace vnkeys
