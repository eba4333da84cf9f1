// Queues files that already lie on a superstation's shared drives: one path, one request, and
// the screen stays for the next path.
#include <algorithm>
#include <array>

#include "console/keys.h"
#include "spool/help.h"
#include "spool/messages.h"
#include "spool/screen.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

constexpr int path_row = 10;
constexpr int path_col = 16;
constexpr int path_size = 35;
constexpr int path_end = path_col + path_size;  // the place after the last character
constexpr int node_col = 42;
// The title is formatted whole and cut here, so this offset has to match the wording of the
// title's format text.
constexpr std::size_t node_part_at = 30;  // "NODE ..." in the title of the user's files
constexpr int drives_col = 19;
constexpr int drives_cleared = 32;  // sixteen letters, each with its blank
constexpr int device_keys_col = 50;

// The edited path and its cursor. col is a screen column from 16 to 51, and col - path_col is the
// index into path; at 51 that index is 35, one past the array.
struct path_screen {
    int device = 1;
    std::array<char, path_size> path{};
    int col = path_col;

    void empty() {
        path.fill(' ');
        col = path_col;
    }
    int lpt(const vnspool& s) const {
        // device counts the LPTs that answered, from 1, and is no LPT number: when LPT2 and LPT3
        // answered, device 1 is LPT2.
        return s.devices.available[static_cast<std::size_t>(device - 1)];
    }
};

std::string node_text(const vnspool& s, const printer_device& d) {
    char buf[100];
    std::string user(s.user_id.begin(), s.user_id.end());
    std::snprintf(buf, sizeof buf, std::string(texts[item::user_files_title].text).c_str(),
                  user.c_str(), d.node_name.c_str());
    std::string title = buf;
    // A title of 30 characters or fewer has no node part, and substr would throw for one shorter
    // than the offset.
    return title.size() > node_part_at ? title.substr(node_part_at) : "";
}

// Bit 0 is A: a mask of 5 gives "A C ". All sixteen bits give 32 characters, the width that
// draw_screen blanks.
std::string drive_letters(std::uint16_t mask) {
    std::string out;
    for (int k = 0; k < 16; ++k)
        if (mask & (1u << k)) {
            out += static_cast<char>('A' + k);
            out += ' ';
        }
    return out;
}

void draw_path(vnspool& s, const path_screen& p) {
    s.con->put_text(path_row, path_col, console::attr_title,
                    std::string_view(p.path.data(), p.path.size()));
}

void draw_screen(vnspool& s, const path_screen& p) {
    auto& con = *s.con;
    const printer_device& d = s.devices.by_lpt[static_cast<std::size_t>(p.lpt(s))];
    draw_centred(s, item::non_spooled_title);
    draw(s, item::device_label);
    device_chooser(s, p.device);
    con.put_text(device_row, node_col, console::attr_text, node_text(s, d));
    draw(s, item::shared_drives_label);
    // Wipes the previous device's letters first, since the new device may share fewer drives and
    // the shorter text would leave old ones standing.
    con.put_text(8, drives_col, console::attr_text, std::string(drives_cleared, ' '));
    con.put_text(8, drives_col, console::attr_text, drive_letters(d.shared_drives));
    draw(s, item::path_label);
    draw_path(s, p);
    draw_centred(s, item::enter_path);
    draw(s, item::process_key);
    draw(s, item::done_keys);
    device_keys_line(s, device_keys_col);
}

// True when VELNA queued the file.
bool submit(vnspool& s, path_screen& p) {
    // The path ends at its first blank, or at 35 characters when it has none; what stands after a
    // blank is not sent.
    auto blank = std::find(p.path.begin(), p.path.end(), ' ');
    std::vector<std::uint8_t> text(p.path.begin(), blank);
    spool_args a;
    a.letter = 'N';
    a.lpt = p.lpt(s);
    a.text = text;
    a.text_length = text.size();
    // After a refusal the path stays in place, so the user can correct it and send it again.
    if (!screen_request(s, a)) return false;
    msg_info(s, msg::executed);
    p.empty();
    return true;
}

// Editing keys on the path; false when refused.
bool edit_key(path_screen& p, std::uint16_t key) {
    namespace k = console::key;
    auto i = static_cast<std::size_t>(p.col - path_col);
    // Closes the gap by moving the rest one place left and fills the last place with a blank, so
    // the path stays 35 characters long.
    auto remove_at = [&p](std::size_t at) {
        std::copy(p.path.begin() + static_cast<long>(at) + 1, p.path.end(),
                  p.path.begin() + static_cast<long>(at));
        p.path.back() = ' ';
    };
    if (key == k::right) {
        if (p.col >= path_end) return false;
        ++p.col;
    } else if (key == k::left) {
        if (p.col <= path_col) return false;
        --p.col;
    } else if (key == k::backspace) {
        if (p.col <= path_col) return false;
        // Takes the character before the cursor: at column 51, i is 35 and place 34 goes. The
        // column test above keeps i - 1 from passing below 0.
        remove_at(i - 1);
        --p.col;
    } else if (key == k::del) {
        if (p.col >= path_end) return false;
        remove_at(i);
    } else {
        auto ch = static_cast<std::uint8_t>(key & 0xFF);
        if (ch < 0x20 || ch > 0x7E || p.col >= path_end) return false;
        // Typing overwrites the character under the cursor and moves on; nothing is shifted right.
        p.path[i] = static_cast<char>(ch);
        ++p.col;
    }
    return true;
}

}  // namespace

void non_spooled_file(vnspool& s) {
    namespace k = console::key;
    // Has to come first: drawing looks up the LPT of device 1 at once.
    if (!devices_for_screen(s)) return;
    s.redraw = true;
    path_screen p;
    p.empty();
    clear_work_area(s);
    draw_screen(s, p);
    for (;;) {
        s.con->goto_rc(path_row, p.col);
        std::uint16_t key = read_key(s, true);
        if (key == k::f1 || key == k::f6 || key == k::enter) {
            // F1, Enter and F6 all send the path. F6 then leaves whatever the answer was, while
            // the other two stay for the next path.
            submit(s, p);
            if (key == k::f6) return;
            draw_screen(s, p);
        } else if (key == k::f3) {
            help_show(s, help_topic::non_spooled);
            // The run can end inside the help, and then nothing more may be drawn.
            if (s.ended()) return;
            clear_work_area(s);
            draw_screen(s, p);
        } else if (key == k::f4) {
            return quit_program(s, 1);
        } else if (key == k::f5) {
            return;
        } else if (int d = device_of_key(s, key)) {
            // Switching the device keeps the path typed so far; the next request goes to the new
            // LPT.
            p.device = d;
            draw_screen(s, p);
        } else if (edit_key(p, key)) {
            draw_path(s, p);
        } else {
            refuse_key(s);
        }
    }
}

}  // namespace spool
