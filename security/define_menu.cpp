// The definition menu: one record screen after another appended to the open file, and the
// default record written into the header.
#include "security/define_menu.h"

#include "console/keys.h"
#include "security/ask_path.h"
#include "security/help.h"
#include "security/record_screens.h"
#include "security/screen_texts.h"

namespace security {
namespace {

void draw_define_menu(vnsecu& p) {
    auto& con = p.con;
    con.clear_rect(console::work_area);
    draw_item_centred(con, texts::define_title, con.centre_col);
    for (const auto& item : texts::define_menu) draw_item(con, item);
    con.draw_legend(texts::define_legend);
    con.show_message(texts::enter_option);
    con.set_current_message(texts::enter_option);
}

// Sets done rather than back: define_records turns back into go_on after a record key and would
// stay in the menu, while done ends it and returns to the main menu.
void write_failed(vnsecu& p) {
    p.con.show_message(texts::error_on_write);
    p.con.wait_key_clock();
    p.state = state_code::done;
}

void record_loop(vnsecu& p, record_screen screen) {
    while (p.state == state_code::go_on) {
        draw_record_screen(p, screen);
        bool password = screen == record_screen::password;
        // Each round starts from a default record, or the last one's fields would carry over into
        // the next.
        if (password)
            p.password_rec = password_record{};
        else
            p.file_rec = file_record{};
        edit_record_screen(p, screen);
        if (p.state != state_code::go_on) break;
        bool written = password ? append_record(p.files, p.open_handle, encode(p.password_rec))
                                : append_record(p.files, p.open_handle, encode(p.file_rec));
        if (!written) write_failed(p);
        // Set even when the append failed, so sort_and_close still sorts the file.
        p.modified = true;
    }
}

void define_defaults(vnsecu& p) {
    // The file's own header: a sort or a deleted default record since it was opened must not be
    // written back over.
    sec_header on_disk;
    // If the header cannot be read, the copy already in p.header is edited instead.
    if (read_header(p.files, p.open_handle, on_disk)) p.header = on_disk;
    draw_record_screen(p, record_screen::defaults);
    edit_record_screen(p, record_screen::defaults);
    if (p.state != state_code::go_on) return;
    bool written = write_header(p.files, p.open_handle, p.header);
    p.modified = true;
    // Writing the header moves the position away from the end; it goes back there, where records
    // are appended.
    p.files.dos_seek(p.open_handle, 0, 2);
    if (!written) write_failed(p);
}

}  // namespace

void define_records(vnsecu& p) {
    namespace k = console::key;
    draw_define_menu(p);
    // A refusal or F5 at the prompt goes back to the main menu as go_on; F4 stays quit for the
    // caller.
    if (p.open_handle == 0 && open_security_file(p, open_mode::existing_or_new) != 0) {
        if (p.state == state_code::back) p.state = state_code::go_on;
        return;
    }
    for (;;) {
        std::uint16_t key = p.con.wait_key_clock();
        switch (key) {
        case k::f3:
            show_help(p, help_topic::define);
            p.state = state_code::go_on;
            break;
        case k::f4: p.state = state_code::quit; break;
        case k::f5: p.state = state_code::back; break;
        case k::f6: p.state = state_code::done; break;
        case k::f7: record_loop(p, record_screen::file); break;
        case k::f8: record_loop(p, record_screen::directory); break;
        case k::f9: record_loop(p, record_screen::password); break;
        case k::f10: define_defaults(p); break;
        default: p.con.beep(); break;
        }
        bool record_key = key == k::f7 || key == k::f8 || key == k::f9 || key == k::f10;
        // A record screen left with back returns to this menu, while F5 pressed at the menu itself
        // keeps back and leaves the loop.
        if (record_key && p.state == state_code::back) p.state = state_code::go_on;
        // The redraw is skipped when a record key has ended the menu with quit or done.
        if (!record_key || p.state == state_code::go_on) draw_define_menu(p);
        if (p.state != state_code::go_on) break;
    }
    // Quit is left standing so that F4 reaches the caller.
    if (p.state == state_code::back || p.state == state_code::done) p.state = state_code::go_on;
}

}  // namespace security
