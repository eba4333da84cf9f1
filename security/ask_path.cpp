// The input-line prompt for a security file's path and password, and opening the file.
#include "security/ask_path.h"

#include "security/field_editor.h"
#include "security/screen_texts.h"
#include "security/sort.h"
#include "security/file/torn_tail.h"

namespace security {
namespace {

// 80 blanks in 07h, as the end of the program blanks its bottom rows.
void blank_input_line(vnsecu& p) {
    // The cursor place is saved first and put back last, so blanking the line does not disturb the
    // caller's position.
    int row = p.con.cur_row, col = p.con.cur_col;
    p.con.scr_set_cursor(console::input_row, 0);
    p.con.scr_put_char_attr(80, ' ', console::attr_mono);
    p.con.goto_rc(row, col);
}

// Up arrow and Shift-Tab have no field to go back to here: they stay in this one.
void edit_prompt_field(vnsecu& p, std::span<std::uint8_t> buf) {
    do {
        p.con.goto_rc(console::input_row, 0);
        edit_field(p, buf);
    } while (p.state == state_code::previous_field);
}

void ask_for(vnsecu& p, std::string_view message) {
    p.con.clear_message();
    p.con.show_message(message);
    p.con.set_current_message(message);
}

}  // namespace

// The password is asked for only while the state is still go_on; a path field left any other way
// skips it, and the password buffer then keeps its old bytes. The clean-up at the end runs on both
// ways out.
void ask_path_and_password(vnsecu& p, path_buffer& path, password_bytes& password) {
    auto& con = p.con;
    ask_for(p, texts::enter_path);
    con.scr_cursor_on();
    con.cur_attr = con.display_kind == 7 ? console::attr_field : console::attr_title;
    p.help_context = help_context::input_line;
    path.fill(0);
    edit_prompt_field(p, path);
    if (p.state == state_code::go_on) {
        ask_for(p, texts::enter_password);
        blank_input_line(p);
        p.mask_flag = true;
        password.fill(0);
        edit_prompt_field(p, password);
        p.mask_flag = false;
        // Bytes are zeroed in place and nothing closes up: 41 20 42 becomes 41 00 42, so a letter
        // keeps its position.
        for (auto& b : password)
            if (b <= 0x20) b = 0;
    }
    blank_input_line(p);
    con.clear_message();
    con.scr_cursor_off();
}

std::string path_text(const path_buffer& path) {
    std::string s;
    for (auto b : path) {
        if (b == 0) break;
        s += static_cast<char>(b);
    }
    return s;
}

void refuse(vnsecu& p, std::string_view message) {
    p.con.show_message(message);
    p.con.wait_key_clock();
    p.state = state_code::back;
}

// The handle still belongs to the caller, who has to close it after a refusal too.
bool verify_security_file(vnsecu& p, int handle, const password_bytes& password, sec_header& out) {
    switch (verify(p.files, handle, password, out)) {
    case verify_result::ok: return true;
    case verify_result::bad_format: refuse(p, texts::invalid_format); return false;
    case verify_result::bad_password: refuse(p, texts::invalid_password); return false;
    }
    return false;
}

// p.open_handle gets the new handle after the header has been written or verified, so a refused
// file is not left looking open.
std::int16_t open_security_file(vnsecu& p, int mode) {
    p.state = state_code::go_on;
    ask_path_and_password(p, p.path_buf, p.password_buf);
    if (p.state != state_code::go_on) return p.state;
    std::string path = path_text(p.path_buf);
    // Mode 2 opens for reading and writing, which appends and header rewrites need.
    int handle = p.files.dos_open(path, 2);
    if (handle < 0) {
        p.open_handle = 0;
        if (mode != open_mode::existing_or_new) {
            refuse(p, texts::file_not_found);
            return p.state;
        }
        handle = p.files.dos_create(path, platform::dos_attr::hidden | platform::dos_attr::archive);
        if (handle < 0) {
            refuse(p, texts::error_on_create);
            return p.state;
        }
        sec_header h = new_header(p.password_buf);
        if (!write_header(p.files, handle, h)) {
            // A file without its whole header could never be opened again: take it away.
            p.files.dos_close(handle);
            p.files.dos_delete(path);
            refuse(p, texts::error_on_write);
            return p.state;
        }
        p.header = h;
        p.open_handle = handle;
        // A new file counts as changed, so sort_and_close will sort it.
        p.modified = true;
        return p.state;
    }
    sec_header h;
    bool usable = verify_security_file(p, handle, p.password_buf, h);
    // Records added behind a damaged end would be lost in it, or read as other records.
    if (usable && !appends_are_read(p.files, handle)) {
        refuse(p, texts::invalid_format);
        // refuse has set the state; clearing usable sends this case through the same close as a
        // failed check.
        usable = false;
    }
    if (!usable) {
        p.files.dos_close(handle);
        p.open_handle = 0;
        return p.state;
    }
    p.header = h;
    p.open_handle = handle;
    // The checks above may have moved the position, so it is set to the end, ready for appended
    // records.
    p.files.dos_seek(handle, 0, 2);
    return p.state;
}

void sort_and_close(vnsecu& p) {
    // Handle 0 stands for no open file, so a second call does nothing.
    if (p.open_handle == 0) return;
    // The sort works on the open file and so comes before the close; the handle is read from p
    // afterwards, so the one p holds after the sort is the one closed.
    if (p.modified) sort_security_file(p);
    p.files.dos_close(p.open_handle);
    p.open_handle = 0;
    p.modified = false;
}

}  // namespace security
