// The digits-only prompt that the list screens ask their numbers with.
#include "console/keys.h"
#include "spool/screen.h"

namespace spool {

// Returns the key that ended the prompt. buffer then holds 0 to width digits, also after F5 or F4,
// so the caller has to judge the key and an empty entry itself.
std::uint16_t number_prompt(vnspool& s, int row, int col, int width, std::string& buffer) {
    namespace k = console::key;
    auto& con = *s.con;
    buffer.clear();
    con.goto_rc(row, col);
    con.scr_put_char_attr(width, ' ', con.mono_attr(console::attr_title));
    for (;;) {
        con.goto_rc(row, col + static_cast<int>(buffer.size()));
        std::uint16_t key = read_key(s, true);
        auto ch = static_cast<char>(key & 0xFF);
        if (key == k::enter || key == k::f5) return key;
        if (key == k::f4) {
            // This ends the run, so callers test s.ended() as well as the key.
            quit_program(s, 1);
            return key;
        }
        if (key == k::backspace) {
            if (buffer.empty()) {
                refuse_key(s);
                continue;
            }
            buffer.pop_back();
            // The digit is already off the buffer, so its new size is the column to blank: "12"
            // becomes "1" and offset 1 is cleared.
            con.put_text(row, col + static_cast<int>(buffer.size()), console::attr_title, " ");
        } else if (ch >= '0' && ch <= '9' && static_cast<int>(buffer.size()) < width) {
            con.put_text(row, col + static_cast<int>(buffer.size()), console::attr_title,
                         std::string(1, ch));
            buffer += ch;
        } else {
            refuse_key(s);
        }
    }
}

}  // namespace spool
