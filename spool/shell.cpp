// VNSPOOL's screen set-up, main menu and dispatch.
#include <string>
#include <vector>

#include "console/keys.h"
#include "spool/help.h"
#include "spool/messages.h"
#include "spool/screen.h"
#include "spool/spool_devices.h"

namespace spool {

namespace {

// This runs once per run, before the first menu. Later clearing by clear_work_area() starts below
// the banner, so the banner text is not drawn again.
void set_up(vnspool& s) {
    auto& con = *s.con;
    con.scr_init(console::attr_text);
    // With last_col 79 the centre is column 40; it must be set before the first centred text.
    con.centre_col = (con.last_col + 1) / 2;
    draw(s, item::program_name);
    // The edition line shows only for an edition VELNA names; its last letter is that edition.
    std::vector<std::string> banner{std::string(texts[item::banner_product].text)};
    if (s.edition != 0) {
        std::string edition(texts[item::banner_edition].text);
        edition.back() = static_cast<char>(s.edition);
        banner.push_back(edition);
    }
    banner.emplace_back(texts[item::banner_year].text);
    banner.emplace_back(texts[item::banner_maker].text);
    // The row is the place in the list, so without an edition the year line moves up from row 2 to
    // row 1 and leaves no gap.
    for (std::size_t i = 0; i < banner.size(); ++i)
        con.put_centred(static_cast<int>(i), con.centre_col, banner[i], console::attr_text);
    con.frame_line(static_cast<int>(banner.size()));
    con.frame_line(20);
    con.update_clock();
    con.scr_cursor_off();
}

void draw_menu(vnspool& s) {
    clear_work_area(s);
    draw_centred(s, item::main_title);
    draw_centred(s, item::enter_selection);
    for (std::size_t k = item::menu_first; k <= item::menu_last; ++k) draw(s, k);
    draw(s, item::main_keys);
    draw(s, item::main_keys_gap);
    // The flag is dropped once the menu stands; a function screen that draws over it sets the flag
    // again, as spool_form() does.
    s.redraw = false;
}

void dispatch(vnspool& s, std::uint16_t key) {
    namespace k = console::key;
    switch (key) {
        case k::f1:
            spool_form(s, 'I');
            break;
        case k::f2:
            device_screen(s, 'T');
            break;
        case k::f3:
            help_show(s, help_topic::general);
            break;
        case k::f4:
            // Quitting from the menu gives status 0, while F4 inside the spool form gives 1.
            quit_program(s, 0);
            break;
        case k::f6:
            queue_change(s);
            break;
        case k::f7:
            non_spooled_file(s);
            break;
        case k::f8:
            user_spool_files(s);
            break;
        case k::f9:
            device_screen(s, 'A');
            break;
        case k::f10:
            spool_form(s, 'S');
            break;
        default:
            refuse_key(s);
            break;
    }
}

}  // namespace

// Finds the devices for a function screen; without any the menu stays with 23h.
bool devices_for_screen(vnspool& s) {
    // The device list is rebuilt on each entry, so a port redirected since the last screen is
    // noticed.
    if (spool_devices(s) > 0) return true;
    msg_error(s, msg::not_mounted);
    return false;
}

// s.con must be set before set_up(), which draws through it, and is cleared at the end because the
// console belongs to the caller. Resetting exit_status first lets a second run start afresh.
int run_screens(vnspool& s, console::console& con) {
    s.con = &con;
    s.redraw = true;
    s.exit_status.reset();
    set_up(s);
    while (!s.ended()) {
        // After a refused key, or a screen that found no devices, the flag is still false, so the
        // menu and any message stay untouched.
        if (s.redraw) draw_menu(s);
        con.goto_rc(4, 0);
        dispatch(s, read_key(s, false));
    }
    s.con = nullptr;
    // The value is present here because the loop ends through quit_program(), which stores it.
    return *s.exit_status;
}

}  // namespace spool
