// Terminate (T) and abort (A): a device chosen, one request on F6.
#include "console/keys.h"
#include "spool/help.h"
#include "spool/messages.h"
#include "spool/screen.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

void draw_screen(vnspool& s, char letter, int selection) {
    clear_work_area(s);
    draw(s, item::device_label);
    draw(s, item::done_keys);
    draw_centred(s, letter == 'T' ? item::terminate_title : item::abort_title);
    device_chooser(s, selection);
    draw_centred(s, item::enter_option);
}

}  // namespace

// The letter goes unchanged into the request; any value but T gets the abort title and help.
void device_screen(vnspool& s, char letter) {
    namespace k = console::key;
    // Leaves before anything is drawn or redraw is set.
    if (!devices_for_screen(s)) return;
    s.redraw = true;
    int selection = 1;
    draw_screen(s, letter, selection);
    for (;;) {
        s.con->goto_rc(device_row, device_col(selection));
        std::uint16_t key = read_key(s, true);
        if (key == k::f3) {
            help_show(s, letter == 'T' ? help_topic::terminate : help_topic::abort);
            // F4 inside help ends the program, so the screen must not be drawn again.
            if (s.ended()) return;
            draw_screen(s, letter, selection);
        } else if (key == k::f4) {
            return quit_program(s, 1);
        } else if (key == k::f5) {
            return;
        } else if (key == k::f6) {
            spool_args a;
            a.letter = letter;
            // selection runs from 1 and available from 0, hence the minus one.
            a.lpt = s.devices.available[static_cast<std::size_t>(selection - 1)];
            // The screen closes after one request whether it succeeds or not; the message comes
            // only on success.
            if (screen_request(s, a)) msg_info(s, msg::executed);
            return;
        } else if (key == k::right || key == k::left) {
            selection = key == k::right ? next_device(s, selection) : previous_device(s, selection);
            // Moving the selection changes only the attributes of the labels, so the chooser alone
            // is repainted.
            device_chooser(s, selection);
        } else {
            refuse_key(s);
        }
    }
}

}  // namespace spool
