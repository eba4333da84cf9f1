// The user's stored spool files at one device's superstation, or every user's: print again
// from a starting block, or delete.
#include <cstdio>

#include "console/keys.h"
#include "spool/help.h"
#include "spool/list_fetch.h"
#include "spool/messages.h"
#include "spool/list_paging.h"
#include "spool/screen.h"
#include "spool/spool_file_line.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

// Shows the stored spool files of one device in two columns and lets the user print or delete the
// selected one. The key loop at the end owns a files_screen, which holds the device, the fetched
// list and the selection, while the choice between own and all users' files lives in the shared
// vnspool state. Changing the device or that choice, or completing a request, goes through
// full_redraw, which fetches the list again and selects its first file. Moving within the list
// only repaints the page.
constexpr int column_size = 12;
// Two columns of column_size files, on rows 8 to 19.
constexpr int page_size = 24;
constexpr int first_row = 8;
constexpr int right_col = 41;
constexpr int header_row = 6;
constexpr int rule_row = 7;
constexpr int device_keys_col = 50;
constexpr int block_digits = 5;

struct files_screen : list_cursor {
    // A position in devices.available counted from 1, not an LPT number: if available holds 1 and
    // 3, device 2 means LPT3. It must stay within that list, because lpt() indexes it unchecked.
    int device = 1;
    std::vector<spool_file_entry> files;

    int count() const { return static_cast<int>(files.size()); }
    int lpt(const vnspool& s) const {
        return s.devices.available[static_cast<std::size_t>(device - 1)];
    }
};

std::string title(const vnspool& s, const printer_device& d) {
    char buf[100];
    if (s.all_users) {
        // The text is copied into a std::string because snprintf needs a terminated format, which
        // a string_view doesn't promise. A title over 99 characters is cut to fit.
        std::snprintf(buf, sizeof buf, std::string(texts[item::files_at_node].text).c_str(),
                      d.node_name.c_str());
    } else {
        std::string user(s.user_id.begin(), s.user_id.end());
        std::snprintf(buf, sizeof buf, std::string(texts[item::user_files_title].text).c_str(),
                      user.c_str(), d.node_name.c_str());
    }
    return buf;
}

// The index must lie on the page that starts at f.top. With top 24, index 37 gives k = 13, so row
// 9 in the right column.
void place_of(const files_screen& f, int index, int& row, int& col) {
    int k = index - f.top;
    row = first_row + k % column_size;
    col = k < column_size ? 0 : right_col;
}

void draw_page(vnspool& s, const files_screen& f) {
    auto& con = *s.con;
    con.clear_rect({0, first_row, 79, 19});
    for (int i = f.top; i < f.count() && i < f.top + page_size; ++i) {
        int row, col;
        place_of(f, i, row, col);
        // Only the first 12 characters carry the selection colour. The line must have at least 12,
        // since substr(12) throws on a shorter one.
        std::string line = spool_file_line(f.files[static_cast<std::size_t>(i)], s.all_users);
        con.put_text(row, col, i == f.sel ? console::attr_title : console::attr_text,
                     line.substr(0, 12));
        con.put_text(row, col + 12, console::attr_text, line.substr(12));
    }
    // Where there is no further page a piece of rule is drawn instead, which wipes a mark left by
    // the page before. With top 0, 24 files show no page-down mark and 25 do.
    if (f.top > 0)
        draw(s, item::pgup_mark);
    else
        draw_rule(s, 20, 70, 4);
    if (f.top + page_size < f.count())
        draw(s, item::pgdn_mark);
    else
        draw_rule(s, 20, 75, 4);
}

void full_redraw(vnspool& s, files_screen& f) {
    auto& con = *s.con;
    clear_row(s, header_row);
    clear_row(s, key_row);
    clear_row(s, 4);
    const printer_device& d = s.devices.by_lpt[static_cast<std::size_t>(f.lpt(s))];
    con.put_centred(4, con.centre_col, title(s, d), console::attr_title);
    char lpt[8];
    // Passes a character code, not a number: for LPT2, '0' + 2 is the code of '2'.
    std::snprintf(lpt, sizeof lpt, std::string(texts[item::lpt_mark].text).c_str(), '0' + f.lpt(s));
    draw_as(s, item::lpt_mark, lpt);
    std::string_view header = texts[s.all_users ? item::all_header : item::own_header].text;
    con.put_text(header_row, 0, console::attr_text, header);
    con.put_text(header_row, right_col, console::attr_text, header);
    clear_row(s, rule_row);
    using span = std::pair<int, int>;
    // First and last column of each heading's rule, both included, hence the + 1 in the width.
    // Shifted by 41 for the right half, 30 to 38 becomes 71 to 79, the end of the row.
    const std::vector<span> own{{0, 11}, {13, 19}, {22, 28}, {30, 38}};
    const std::vector<span> all{{0, 11}, {13, 18}, {21, 26}, {28, 29}, {31, 38}};
    for (int offset : {0, right_col})
        for (auto [from, to] : s.all_users ? all : own)
            draw_rule(s, rule_row, from + offset, to - from + 1);
    draw_centred(s, item::select_file);
    draw(s, item::user_keys);
    draw(s, s.all_users ? item::to_user_key : item::to_all_key);
    device_keys_line(s, device_keys_col);
    // The new list may be shorter than the old one, so the old selection could point past its end.
    f.top = f.sel = 0;
    // A failed fetch leaves an empty list, so no stale files are shown and the F1 and F2 guards in
    // the key loop hold.
    if (int e = fetch_spool_files(s, f.lpt(s), f.files); e != 0) {
        f.files.clear();
        msg_error(s, e);
    }
    draw_page(s, f);
    con.goto_rc(4, 0);
}

// P or D for the selected file, as its owner's; true when VELNA did it.
bool file_request(vnspool& s, files_screen& f, char letter, std::uint16_t block_number) {
    // Needs a non-empty list; the key loop checks count() before it calls either user of this
    // function.
    const spool_file_entry& e = f.files[static_cast<std::size_t>(f.sel)];
    std::string name(e.name.begin(), e.name.end());
    std::vector<std::uint8_t> owner(e.owner.begin(), e.owner.end());
    spool_args a;
    a.letter = letter;
    a.lpt = f.lpt(s);
    a.name = name;
    a.word = block_number;
    // In the all-users list the owner can be someone other than s.user_id, so it is taken from the
    // entry.
    a.text = owner;
    a.text_length = owner.size();
    return screen_request(s, a);
}

void print_again(vnspool& s, files_screen& f) {
    const spool_file_entry& e = f.files[static_cast<std::size_t>(f.sel)];
    s.substitution[0] = fcb_to_text(e.name);
    const text_item& prompt = texts[item::print_prompt];
    char buf[100];
    std::snprintf(buf, sizeof buf, std::string(prompt.text).c_str(), s.substitution[0].c_str());
    draw_as(s, item::print_prompt, buf);
    std::string digits;
    std::uint16_t key = number_prompt(s, prompt.field_row, prompt.field_col, block_digits, digits);
    if (s.ended()) return;
    clear_row(s, message_row);
    // Leaving the prompt with a key other than Enter drops the request without a message.
    if (key != console::key::enter) return;
    // Five digits can pass 16 bits: the number wraps, and the message says what was sent.
    std::uint16_t n = 0;
    // Typing 70000 gives 7000 * 10 + 0, which wraps to 4464; that is the block sent and reported.
    // No digits at all gives block 0.
    for (char c : digits) n = static_cast<std::uint16_t>(n * 10 + (c - '0'));
    if (!file_request(s, f, 'P', n)) return;
    s.substitution[1] = std::to_string(n);
    msg_info(s, msg::queued_from_block);
    full_redraw(s, f);
}

void delete_file(vnspool& s, files_screen& f) {
    std::string name = fcb_to_text(f.files[static_cast<std::size_t>(f.sel)].name);
    // When the request fails, the list and the selection stay as they were.
    if (!file_request(s, f, 'D', 0)) return;
    s.substitution[0] = name;
    msg_info(s, msg::deleted);
    full_redraw(s, f);
}

// Paging and selection; false when the key does not apply.
bool list_key(vnspool& s, files_screen& f, std::uint16_t key) {
    namespace k = console::key;
    int n = f.count();
    if (!page_key(f, n, page_size, key)) {
        // Reached only when page_key left the key alone. Sideways moves keep the row: with top 0
        // and 15 files, right takes 2 to 14, but from 3 it is refused because there is no file 15.
        bool left_column = f.sel - f.top < column_size;
        if (key == k::right && n > 0 && left_column && f.sel + column_size < n)
            f.sel += column_size;
        else if (key == k::left && n > 0 && !left_column)
            f.sel -= column_size;
        else
            return false;
    }
    draw_page(s, f);
    return true;
}

}  // namespace

void user_spool_files(vnspool& s) {
    namespace k = console::key;
    if (!devices_for_screen(s)) return;
    s.redraw = true;
    files_screen f;
    clear_work_area(s);
    // This flag outlives the screen, so it is reset here; otherwise an earlier F7 would still
    // apply on the next visit.
    s.all_users = false;
    full_redraw(s, f);
    while (!s.ended()) {
        std::uint16_t key = read_key(s, false);
        // With an empty list there is no entry at f.sel, so F1 and F2 are taken here only when
        // there are files.
        if (key == k::f1 && f.count() > 0) {
            print_again(s, f);
        } else if (key == k::f2 && f.count() > 0) {
            delete_file(s, f);
        } else if (key == k::f3) {
            help_show(s, help_topic::user_files);
            if (s.ended()) return;
            // Help has used the screen, so everything is drawn again, which also fetches the list
            // anew and moves the selection back to the first file.
            clear_work_area(s);
            full_redraw(s, f);
        } else if (key == k::f4) {
            return quit_program(s, 1);
        } else if (key == k::f5) {
            return;
        } else if (key == k::f7) {
            s.all_users = !s.all_users;
            full_redraw(s, f);
        } else if (int d = device_of_key(s, key)) {
            // Zero means the key names no device; other values are positions in the device list,
            // as files_screen expects.
            f.device = d;
            full_redraw(s, f);
        } else if (!list_key(s, f, key)) {
            refuse_key(s);
        }
    }
}

}  // namespace spool
