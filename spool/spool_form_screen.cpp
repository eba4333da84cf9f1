// The spool parameter form on the screen: drawn from its values, one key at a time, and one
// request when F6 is pressed.
#include "console/keys.h"
#include "spool/help.h"
#include "spool/messages.h"
#include "spool/screen.h"
#include "spool/spool_form.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

constexpr std::size_t label_items[] = {
    item::device_label,     item::file_name_label, item::queue_label, item::notice_label,
    item::notice_label_2,   item::days_label,      item::page_label,  item::form_feed_label,
    item::test_print_label, item::text_label};

void put_field(vnspool& s, int row, int col, std::string_view text) {
    s.con->put_text(row, col, console::attr_title, text);
}

// HEX mode needs 128 digits, so they go on two rows of 64; ASCII mode fits its 64 bytes on one.
void draw_text(vnspool& s, const form_values& f) {
    auto& con = *s.con;
    if (f.hex_mode) {
        put_field(s, text_row, form_col, std::string_view(f.hex.data(), text_bytes));
        put_field(s, text_row + 1, form_col,
                  std::string_view(f.hex.data() + text_bytes, text_bytes));
        return;
    }
    // Zero bytes are unused places and show as blanks; the stored text keeps its zeros.
    std::string shown(text_bytes, ' ');
    for (int i = 0; i < text_bytes; ++i)
        if (f.text[static_cast<std::size_t>(i)] != 0)
            shown[static_cast<std::size_t>(i)] =
                static_cast<char>(f.text[static_cast<std::size_t>(i)]);
    put_field(s, text_row, form_col, shown);
    // The second row may still hold digits from HEX mode, so it is blanked.
    con.clear_rect({0, text_row + 1, 79, text_row + 1});
}

// Fields have fixed widths and overwrite their old contents, so this can run after each key
// without clearing. The queue value at column 47 falls in the blanks left inside its label.
void draw_values(vnspool& s, const form_values& f) {
    device_chooser(s, f.device);
    put_field(s, 8, form_col, std::string_view(f.name.data(), f.name.size()));
    put_field(s, 8, 47, std::string(1, f.queue));
    put_field(s, 10, form_col, std::string(1, f.notice));
    put_field(s, 12, form_col, std::string_view(f.days.data(), f.days.size()));
    put_field(s, 14, form_col, std::string(1, f.page));
    put_field(s, 15, form_col, std::string(1, f.form_feed));
    put_field(s, 16, form_col, std::string_view(f.test_count.data(), f.test_count.size()));
    draw_text(s, f);
    draw(s, f.hex_mode ? item::to_ascii_key : item::to_hex_key);
}

// Drawn whole, the text in HEX shows as its bytes give it.
void draw_form(vnspool& s, char letter, form_values& f) {
    clear_work_area(s);
    draw_centred(s, letter == 'I' ? item::initiate_title : item::template_title);
    for (std::size_t k : label_items) draw(s, k);
    draw_centred(s, item::enter_option);
    draw(s, item::done_keys);
    // The digits are rebuilt from the bytes, so a caller that has edited digits must convert them
    // first, as the F3 branch does.
    if (f.hex_mode) bytes_to_hex(f);
    draw_values(s, f);
}

void place_cursor(vnspool& s, form_values& f) {
    // With a single device there is nothing to choose, so the cursor moves on to the file name.
    // The form's own row is changed too, so the next key acts on row 8.
    if (f.row == device_row && s.devices.count == 1) {
        f.row = 8;
        f.col = form_col;
    }
    if (f.row == device_row)
        s.con->goto_rc(device_row, device_col(f.device));
    else
        s.con->goto_rc(f.row, f.col);
}

void submit(vnspool& s, char letter, form_values& f) {
    // In HEX mode the latest edits exist just as digits until this turns them into bytes, so it
    // must come before the text is copied into the request.
    convert_text(f);
    // Four digits are copied; the terminator in the fifth place was set by spool_form().
    std::copy(f.test_count.begin(), f.test_count.end(), s.test_count_text.begin());
    spool_args a;
    a.letter = letter;
    // The form counts devices from 1 and the list from 0. If LPT1 and LPT3 are available, device 2
    // takes entry 1, which is LPT3.
    a.lpt = s.devices.available[static_cast<std::size_t>(f.device - 1)];
    a.name = std::string_view(f.name.data(), f.name.size());
    a.queue = f.queue;
    a.notice = static_cast<std::uint8_t>(f.notice);
    a.days = std::string_view(f.days.data(), f.days.size());
    a.page = f.page;
    a.form_feed = f.form_feed;
    a.text = f.text;
    a.text_length = text_bytes;
    // A refusal is already on the message line by then, so only success needs a report. Either
    // message survives the menu being redrawn, since clear_work_area() leaves its row alone.
    if (screen_request(s, a)) msg_info(s, msg::executed);
}

}  // namespace

void spool_form(vnspool& s, char letter) {
    namespace k = console::key;
    // Returning before redraw is set keeps the menu standing under the error message.
    if (!devices_for_screen(s)) return;
    s.redraw = true;
    s.test_count_text = {'0', '0', '0', '0', '\0'};
    form_values f;
    // The digit array starts as NUL characters, so it is filled from the zero bytes to hold real
    // digits from the start.
    bytes_to_hex(f);
    draw_form(s, letter, f);
    const int devices = s.devices.count;
    for (;;) {
        place_cursor(s, f);
        std::uint16_t key = read_key(s, true);
        bool taken = true;
        if (key == k::f3) {
            // Digits typed in HEX mode are saved as bytes here, because draw_form() makes the
            // digits anew when help closes.
            convert_text(f);
            help_show(s, letter == 'I' ? help_topic::initiate : help_topic::set_template);
            // Help can itself end the program, and drawing the form again would then overwrite the
            // closing screen.
            if (s.ended()) return;
            draw_form(s, letter, f);
            continue;
        }
        if (key == k::f4) return quit_program(s, 1);
        // F5 drops the values, which live in this call alone; the next entry starts from the
        // defaults.
        if (key == k::f5) return;
        // The form closes after one request, whether it was carried out or refused.
        if (key == k::f6) return submit(s, letter, f);
        if (key == k::f7) {
            form_switch_mode(f);
        } else if (key == k::up) {
            taken = form_up(f, devices);
        } else if (key == k::down) {
            taken = form_down(f);
        } else if (key == k::enter) {
            taken = form_enter(f);
        } else if (key == k::right) {
            taken = form_right(f, devices);
        } else if (key == k::left) {
            taken = form_left(f, devices);
        } else if (key == k::backspace) {
            taken = form_backspace(f);
        } else if (key == k::del) {
            taken = form_delete(f);
        } else {
            // Any key not handled above is offered as a character by its low byte, and form_char()
            // decides whether the field accepts it.
            taken = form_char(f, static_cast<std::uint8_t>(key & 0xFF));
        }
        // A refused key also empties the type-ahead, so keys typed after it are not applied in the
        // wrong field.
        if (!taken) refuse_key(s);
        draw_values(s, f);
    }
}

}  // namespace spool
