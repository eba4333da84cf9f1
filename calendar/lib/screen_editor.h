// The whole-screen field editor of the calendar programs. The editor keeps its own copy of the
// screen's characters and a flag byte per cell naming the field class, field starts and ends.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/lib/field_desc.h"
#include "console/console.h"

namespace cal {

inline constexpr int screen_cells = 2000;

namespace cell_flag {
inline constexpr std::uint8_t class_mask = 0x0F;
inline constexpr std::uint8_t field_start = 0x10;
inline constexpr std::uint8_t field_end = 0x20;
}  // namespace cell_flag

struct screen_editor {
    explicit screen_editor(console::console& con_in) : con(con_in) {}

    console::console& con;
    std::array<char, screen_cells> screen_text{};
    std::array<std::uint8_t, screen_cells> cell_flags{};
    std::array<char, screen_cells> saved_text{};
    field_desc message_line{22, 0, 80, attr_normal};
    int edit_cursor = -1;
    bool insert_mode = false;
    bool first_run = true;
};

// Starts a screen: everything blank in desc's attribute, no fields, no cursor.
void screen_reset(screen_editor& ed, const field_desc& desc);
// Draws text into the field (blank-padded to its width) and returns its last cell. On a colour
// display the first drawing turns the plain attributes into their colour forms, kept in desc.
int put_field(screen_editor& ed, field_desc& desc, std::string_view text);
std::string field_text(const screen_editor& ed, const field_desc& desc);
std::string field_text_trimmed(const screen_editor& ed, const field_desc& desc);
void clear_field(screen_editor& ed, const field_desc& desc);
// Shows prompt in desc and waits for Y or N: 1 for Y, 0 for N.
int ask_yes_no(screen_editor& ed, field_desc& desc, std::string_view prompt);
void set_edit_cursor(screen_editor& ed, int row, int col, int offset);
inline void set_edit_cursor(screen_editor& ed, const field_desc& desc, int offset) {
    set_edit_cursor(ed, desc.row, desc.col, offset);
}
// Edits until a key of the request; returns that key's bit and the classes of changed fields.
std::uint16_t edit_screen(screen_editor& ed, std::uint16_t request, int& row_out, int& col_out);

// Writes ch into an editable cell, keeping the display attribute there.
void write_cell(screen_editor& ed, int cell, char ch);

}  // namespace cal
