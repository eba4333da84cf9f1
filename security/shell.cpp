// VNSECU's start, main menu, dispatch and end.
#include "console/keys.h"
#include "platform/screen/display.h"
#include "security/ask_path.h"
#include "security/copy.h"
#include "security/define_menu.h"
#include "security/delete_file.h"
#include "security/help.h"
#include "security/print.h"
#include "security/program.h"
#include "security/screen_texts.h"
#include "security/sort.h"
#include "security/view.h"

namespace security {
namespace {

void start(vnsecu& p) {
    auto& con = p.con;
    p.state = state_code::go_on;
    p.modified = false;
    con.scr_get_cursor(con.cur_row, con.cur_col);
    con.cur_attr = console::attr_mono;
    std::uint16_t mode = con.scr_get_mode();
    con.last_col = (mode >> 8) - 1;
    con.centre_col = (mode >> 8) / 2;
    con.scr_init(console::attr_text);
    draw_item(con, texts::program_name);
    for (const auto& line : texts::banner) draw_item_centred(con, line, con.centre_col);
    con.frame_line(3);
    con.frame_line(20);
    con.update_clock();
    con.goto_rc(4, 0);
    con.scr_cursor_off();
}

void draw_main_menu(vnsecu& p) {
    auto& con = p.con;
    con.clear_rect(console::work_area);
    draw_item_centred(con, texts::main_title, con.centre_col);
    for (const auto& line : texts::main_menu) draw_item(con, line);
    con.goto_rc(10, 23);
    con.show_message(texts::enter_selection);
    con.draw_legend(texts::main_legend);
}

// The title of a function that needs the file stands while its path is asked for.
bool open_for(vnsecu& p, const text_item& title) {
    p.con.clear_rect(console::work_area);
    draw_item_centred(p.con, title, p.con.centre_col);
    if (p.open_handle == 0) open_security_file(p, open_mode::existing);
    return p.state == state_code::go_on;
}

void sort_if_modified(vnsecu& p) {
    if (p.open_handle != 0 && p.modified) {
        sort_security_file(p);
        p.modified = false;
    }
}

void dispatch(vnsecu& p, std::uint16_t key) {
    namespace k = console::key;
    switch (key) {
    case k::f1: define_records(p); break;
    case k::f2:
        if (open_for(p, texts::view_title)) view_records(p, false);
        break;
    case k::f3: show_help(p, help_topic::main_menu); break;
    case k::f4:
        sort_and_close(p);
        p.state = state_code::quit;
        break;
    case k::f5:
        sort_and_close(p);
        open_security_file(p, open_mode::existing);
        break;
    case k::f6:
        if (open_for(p, texts::modify_title)) view_records(p, true);
        break;
    case k::f7:
        sort_if_modified(p);
        if (open_for(p, texts::print_title)) print_security_file(p);
        break;
    case k::f8: delete_security_file(p); break;
    case k::f9:
        sort_and_close(p);
        copy_security_file(p);
        break;
    default: p.con.beep(); break;
    }
}

void end(vnsecu& p) {
    auto& con = p.con;
    sort_and_close(p);
    con.scr_cursor_on();
    for (int row : {console::input_row, console::legend_row}) {
        con.scr_set_cursor(row, 0);
        con.scr_put_char_attr(80, ' ', console::attr_mono);
    }
    con.goto_rc(console::input_row, 0);
}

}  // namespace

int run_vnsecu(console::session& s) {
    vnsecu p(s.con, s.files);
    try {
        start(p);
        while (p.state == state_code::go_on) {
            draw_main_menu(p);
            dispatch(p, p.con.wait_key_clock());
            if (p.state == state_code::back || p.state == state_code::done)
                p.state = state_code::go_on;
        }
    } catch (const platform::input_closed&) {
        // The keyboard is gone: a changed file is still put in order and closed.
        try {
            sort_and_close(p);
        } catch (const platform::input_closed&) {
        }
        throw;
    }
    end(p);
    return p.state;
}

}  // namespace security
