// edit_field: one fixed-width byte buffer edited in place on one screen row.
#include "security/field_editor.h"

#include "console/keys.h"
#include "security/help.h"
#include "security/record_screens.h"
#include "security/screen_texts.h"

namespace security {
namespace {

class field_edit {
public:
    field_edit(vnsecu& p, std::span<std::uint8_t> buf)
        : p_(p), con_(p.con), buf_(buf), len_(static_cast<int>(buf.size())),
          row_(con_.cur_row), start_(con_.cur_col) {}

    void run() {
        p_.state = state_code::go_on;
        std::uint8_t attr = con_.cur_attr;
        con_.draw_legend(texts::entry_legend);
        con_.cur_attr = attr;
        show(0);
        place();
        while (p_.state == state_code::go_on) act(con_.wait_key_clock());
        if (p_.state == state_code::next_field) p_.state = state_code::go_on;
    }

private:
    void act(std::uint16_t key) {
        namespace k = console::key;
        switch (key) {
        case k::up:
        case k::shift_tab: p_.state = state_code::previous_field; return;
        case k::enter:
        case k::tab:
        case k::down: p_.state = state_code::next_field; return;
        case k::f4: p_.state = state_code::quit; return;
        case k::f5: p_.state = state_code::back; return;
        case k::f3: help(); return;
        case k::home: pos_ = 0; place(); return;
        case k::left:
            if (pos_ > 0) {
                --pos_;
                place();
            }
            return;
        case k::right:
            if (pos_ < len_ && buf_[pos_] != 0) {
                ++pos_;
                place();
            }
            return;
        case k::end: {
            int i = len_ - 1;
            while (i > 0 && buf_[i] <= 0x20) --i;
            pos_ = i + 1;
            place();
            return;
        }
        case k::ins: insert_blank(); return;
        case k::del: delete_at_cursor(); return;
        case k::backspace:
            if (pos_ == 0) return con_.beep();
            --pos_;
            place();
            delete_at_cursor();
            return;
        default: break;
        }
        auto ch = static_cast<std::uint8_t>(key & 0xFF);
        if (ch < 0x20 || ch > 0x9A || pos_ >= len_) return con_.beep();
        if (ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
        buf_[pos_] = ch;
        // A masked keystroke shows a dot even for a blank; only a redraw of the field shows blanks.
        con_.scr_set_cursor(row_, start_ + pos_);
        con_.scr_put_char_attr(1, p_.mask_flag ? '.' : ch, con_.cur_attr);
        ++pos_;
        place();
    }

    // With the cursor behind the last byte there is nothing to move: the buffer stays as shown.
    void insert_blank() {
        if (pos_ >= len_ || buf_[len_ - 1] > 0x20) return;
        for (int i = len_ - 1; i > pos_; --i) buf_[i] = buf_[i - 1];
        buf_[pos_] = ' ';
        show(pos_);
        place();
    }

    void delete_at_cursor() {
        if (pos_ >= len_) return;
        for (int i = pos_; i < len_ - 1; ++i) buf_[i] = buf_[i + 1];
        buf_[len_ - 1] = ' ';
        show(pos_);
        place();
    }

    void help() {
        std::uint8_t attr = con_.cur_attr;
        int row = con_.cur_row, col = con_.cur_col;
        bool input_line = p_.help_context == help_context::input_line;
        if (input_line) con_.save_restore_area(0, console::work_area);
        show_help(p_, help_topic::data_entry);
        if (input_line)
            con_.save_restore_area(1, console::work_area);
        else
            redraw_record_screen(p_);
        con_.show_message(con_.current_message());
        con_.cur_attr = attr;
        con_.goto_rc(row, col);
        con_.scr_cursor_on();
        p_.state = state_code::go_on;
    }

    std::uint8_t shown(int i) const {
        std::uint8_t b = buf_[i];
        if (b == 0) return ' ';
        if (p_.mask_flag && b != ' ') return '.';
        return b;
    }

    void show_one(int i) {
        con_.scr_set_cursor(row_, start_ + i);
        con_.scr_put_char_attr(1, shown(i), con_.cur_attr);
    }

    void show(int from) {
        for (int i = from; i < len_; ++i) show_one(i);
    }

    void place() { con_.goto_rc(row_, start_ + pos_); }

    vnsecu& p_;
    console::console& con_;
    std::span<std::uint8_t> buf_;
    const int len_;
    const int row_;
    const int start_;
    int pos_ = 0;
};

}  // namespace

void edit_field(vnsecu& p, std::span<std::uint8_t> buf) { field_edit(p, buf).run(); }

}  // namespace security
