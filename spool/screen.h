// The frame every VNSPOOL screen shares: items, the work area, the key wait, the message line,
// the device chooser and its keys, the number prompt and the way out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "spool/program.h"
#include "spool/screen_texts.h"
#include "spool/spool_request.h"

namespace spool {

inline constexpr int prompt_row = 21;
inline constexpr int message_row = 23;
inline constexpr int key_row = 24;
inline constexpr int device_row = 6;

// Item k at its place; draw_centred centres it on its row instead.
void draw(vnspool& s, std::size_t k);
void draw_centred(vnspool& s, std::size_t k);
// Any text at an item's place or centred on its row, in the item's attribute.
void draw_as(vnspool& s, std::size_t k, std::string_view text);
void draw_centred_as(vnspool& s, std::size_t k, std::string_view text);

// A whole row blanked in 17h (07h on monochrome); the cursor stays.
void clear_row(vnspool& s, int row);
// Rows 4 to 19 and the prompt and key rows; a standing message survives. The rule under the
// list marks is drawn again; the cursor goes to row 4, column 0.
void clear_work_area(vnspool& s);
// width rule characters from (row, col); the cursor stays.
void draw_rule(vnspool& s, int row, int col, int width);

// The one key wait: the clock runs until a key comes; a standing message then goes.
std::uint16_t read_key(vnspool& s, bool show_cursor);
// Type-ahead emptied, then the beep of a refused key.
void refuse_key(vnspool& s);

// The message line on row 23: an error flushes the type-ahead and beeps, a report does not.
// compose_message builds the line for a message number from its two insertions.
std::string compose_message(int number, std::string_view text_1, std::string_view text_2);
void msg_error(vnspool& s, int number);
void msg_info(vnspool& s, int number);
// One request from a screen: true when VELNA did it, else its refusal is on the message line.
bool screen_request(vnspool& s, const spool_args& a);

// The chooser on row 6 with `selection` (1-based) in 74h; the column of device i.
void device_chooser(vnspool& s, int selection);
constexpr int device_col(int i) {
    return 10 + 6 * i;
}
// Right and Left in a chooser.
int next_device(const vnspool& s, int selection);
int previous_device(const vnspool& s, int selection);
// The F8/F9/F10 line at a column of row 24, when more than one device is available.
void device_keys_line(vnspool& s, int col);
std::string device_keys_text(const vnspool& s);
// The device F8, F9 or F10 selects, or 0 when that key selects none.
int device_of_key(const vnspool& s, std::uint16_t key);

// Digits into buffer at (row, col), at most width of them. Returns Enter, F5 or F4 (the
// program is then ending).
std::uint16_t number_prompt(vnspool& s, int row, int col, int width, std::string& buffer);

// The bottom row blanked in 07h, the cursor below the screen's text, and the run ends.
void quit_program(vnspool& s, int status);

// Finds the devices on entry of a function screen: false, with 23h shown, when there are none.
bool devices_for_screen(vnspool& s);

// The function screens, each returning to the menu.
void spool_form(vnspool& s, char letter);     // I or S
void device_screen(vnspool& s, char letter);  // T or A
void queue_change(vnspool& s);
void non_spooled_file(vnspool& s);
void user_spool_files(vnspool& s);

}  // namespace spool
