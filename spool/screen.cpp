// The shared frame of VNSPOOL's screens: items, clearing, the key wait and the way out.
#include "spool/screen.h"

namespace spool {

namespace {

constexpr int rule_row = 20;
constexpr int marks_col = 70;
constexpr int marks_width = 9;

// Display kind 1 gets the text attribute; the other kinds fall back to the monochrome one.
std::uint8_t blank_attr(const console::console& con) {
    return con.display_kind == 1 ? console::attr_text : console::attr_mono;
}

}  // namespace

void draw(vnspool& s, std::size_t k) {
    console::draw_item(*s.con, texts[k]);
}

void draw_centred(vnspool& s, std::size_t k) {
    console::draw_item_centred(*s.con, texts[k], s.con->centre_col);
}

void draw_as(vnspool& s, std::size_t k, std::string_view text) {
    s.con->put_text(texts[k].row, texts[k].col, texts[k].text_attr, text);
}

void draw_centred_as(vnspool& s, std::size_t k, std::string_view text) {
    s.con->put_centred(texts[k].row, s.con->centre_col, text, texts[k].text_attr);
}

// The blanks fill last_col + 1 cells from column 0, so 80 when last_col is 79. The write needs the
// screen cursor at the start of the row, so it is moved there and then put back from cur_row and
// cur_col.
void clear_row(vnspool& s, int row) {
    auto& con = *s.con;
    con.scr_set_cursor(row, 0);
    con.scr_put_char_attr(con.last_col + 1, ' ', blank_attr(con));
    con.scr_set_cursor(con.cur_row, con.cur_col);
}

void draw_rule(vnspool& s, int row, int col, int width) {
    auto& con = *s.con;
    con.scr_set_cursor(row, col);
    con.scr_put_char_attr(width, 0xCD, con.mono_attr(console::attr_frame));
    con.scr_set_cursor(con.cur_row, con.cur_col);
}

void clear_work_area(vnspool& s) {
    auto& con = *s.con;
    con.clear_rect(console::work_area);
    // With a message standing, rows 21 and 24 are blanked and rows 22 and 23 stay as they are;
    // without one, rows 21 to 24 all go.
    if (s.message_shown) {
        clear_row(s, prompt_row);
        clear_row(s, key_row);
    } else {
        for (int row = prompt_row; row <= key_row; ++row) clear_row(s, row);
    }
    // Nine cells from column 70 reach column 78, exactly under PgUp at 70 to 73 and PgDn at 75 to
    // 78.
    draw_rule(s, rule_row, marks_col, marks_width);
    con.goto_rc(4, 0);
}

std::uint16_t read_key(vnspool& s, bool show_cursor) {
    auto& con = *s.con;
    if (show_cursor) con.scr_cursor_on();
    std::uint16_t key = con.wait_key_clock();
    if (show_cursor) con.scr_cursor_off();
    if (s.message_shown) {
        clear_row(s, message_row);
        s.message_shown = false;
    }
    return key;
}

void refuse_key(vnspool& s) {
    auto& con = *s.con;
    while (con.kbd_ready()) con.kbd_wait();
    con.beep();
}

// Nothing exits here: setting exit_status ends the loop in run_screens(), so a screen that calls
// this must itself return at once.
void quit_program(vnspool& s, int status) {
    auto& con = *s.con;
    con.scr_set_cursor(key_row, 0);
    con.scr_put_char_attr(80, ' ', console::attr_mono);
    con.goto_rc(message_row, 0);
    con.scr_cursor_on();
    s.exit_status = status;
}

}  // namespace spool
