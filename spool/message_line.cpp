// The message line on row 23: an own message with its two insertions, or VELNA's error text.
#include <algorithm>
#include <vector>

#include "spool/messages.h"
#include "spool/screen.h"

namespace spool {

namespace {

constexpr std::size_t line_size = 80;
constexpr std::size_t insertion_max = 30;

void show(vnspool& s, int number) {
    auto& con = *s.con;
    int row = con.cur_row, col = con.cur_col;
    std::uint8_t attr = con.cur_attr;
    clear_row(s, message_row);
    std::string line = compose_message(number, s.substitution[0], s.substitution[1]);
    con.put_centred(message_row, con.centre_col, line, console::attr_title);
    con.cur_row = row;
    con.cur_col = col;
    con.cur_attr = attr;
    con.scr_set_cursor(row, col);
}

}  // namespace

// A line that would pass 80 characters is cut there, so it never wraps onto the key line.
std::string compose_message(int number, std::string_view text_1, std::string_view text_2) {
    std::string_view text = message_text(number);
    std::string line;
    int inserted = 0;
    for (char c : text) {
        if (c == '*' && number >= 0x100 && inserted < 2) {
            std::string_view t = inserted++ == 0 ? text_1 : text_2;
            line += t.substr(0, std::min(t.size(), insertion_max));
        } else {
            line += c;
        }
    }
    if (line.size() > line_size) line.resize(line_size);
    return line;
}

void msg_error(vnspool& s, int number) {
    auto& con = *s.con;
    while (con.kbd_ready()) con.kbd_wait();
    con.beep();
    s.message_shown = true;
    show(s, number);
}

void msg_info(vnspool& s, int number) {
    s.message_shown = true;
    show(s, number);
}

bool screen_request(vnspool& s, const spool_args& a) {
    std::vector<std::uint8_t> block(request_block::small_size);
    int result = spool_submit(s, a, block);
    if (result != 0) msg_error(s, result);
    return result == 0;
}

}  // namespace spool
