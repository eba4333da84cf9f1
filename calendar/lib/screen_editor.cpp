#include "calendar/lib/screen_editor.h"

#include "calendar/lib/cal_text.h"

namespace cal {
namespace {

int first_cell(const field_desc& desc) { return desc.row * 80 + desc.col; }

// A cell of the screen that a field covers; fields never reach past the last cell.
bool on_screen(int cell) { return cell >= 0 && cell < screen_cells; }

void colour_replace(const screen_editor& ed, field_desc& desc) {
    if (ed.con.display_kind == 7) return;
    if (desc.attr == attr_normal || desc.attr == attr_bright) desc.attr = 0x001F;
    else if (desc.attr == attr_blink) desc.attr = 0x009F;
}

}  // namespace

void screen_reset(screen_editor& ed, const field_desc& desc) {
    ed.message_line = desc;
    ed.screen_text.fill(' ');
    ed.cell_flags.fill(0);
    ed.edit_cursor = -1;
    ed.insert_mode = false;
    ed.first_run = true;
    ed.con.scr_set_cursor(0, 0);
    ed.con.scr_put_char_attr(screen_cells, ' ', static_cast<std::uint8_t>(desc.attr & 0xFF));
}

int put_field(screen_editor& ed, field_desc& desc, std::string_view text) {
    colour_replace(ed, desc);
    const auto attr = static_cast<std::uint8_t>(desc.attr & 0xFF);
    const auto field_class = static_cast<std::uint8_t>((desc.attr >> 8) & cell_flag::class_mask);
    const int start = first_cell(desc);
    const int last = start + desc.width - 1;
    bool text_ended = false;
    for (int i = 0; i < desc.width; ++i) {
        int cell = start + i;
        if (!on_screen(cell)) break;
        if (static_cast<std::size_t>(i) >= text.size() || text[static_cast<std::size_t>(i)] == '\0')
            text_ended = true;
        char ch = text_ended ? ' ' : text[static_cast<std::size_t>(i)];
        ed.screen_text[static_cast<std::size_t>(cell)] = ch;
        ed.cell_flags[static_cast<std::size_t>(cell)] = field_class;
        ed.con.scr_set_cursor(cell / 80, cell % 80);
        ed.con.scr_put_char_attr(1, static_cast<std::uint8_t>(ch), attr);
    }
    if (field_class != 0 && desc.width > 0 && on_screen(start) && on_screen(last)) {
        ed.cell_flags[static_cast<std::size_t>(start)] |= cell_flag::field_start;
        ed.cell_flags[static_cast<std::size_t>(last)] |= cell_flag::field_end;
    }
    return last;
}

std::string field_text(const screen_editor& ed, const field_desc& desc) {
    std::string out;
    for (int i = 0, cell = first_cell(desc); i < desc.width && on_screen(cell); ++i, ++cell)
        out += ed.screen_text[static_cast<std::size_t>(cell)];
    return out;
}

std::string field_text_trimmed(const screen_editor& ed, const field_desc& desc) {
    std::string out = field_text(ed, desc);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

void clear_field(screen_editor& ed, const field_desc& desc) {
    for (int i = 0, cell = first_cell(desc); i < desc.width && on_screen(cell); ++i, ++cell) {
        ed.screen_text[static_cast<std::size_t>(cell)] = ' ';
        ed.con.scr_set_cursor(cell / 80, cell % 80);
        ed.con.scr_put_char(1, ' ');
    }
}

int ask_yes_no(screen_editor& ed, field_desc& desc, std::string_view prompt) {
    put_field(ed, desc, prompt);
    int answer = -1;
    while (answer < 0) {
        char c = fold_upper(static_cast<char>(ed.con.kbd_wait_ascii()));
        if (c == 'Y') answer = 1;
        else if (c == 'N') answer = 0;
    }
    clear_field(ed, desc);
    return answer;
}

void set_edit_cursor(screen_editor& ed, int row, int col, int offset) {
    ed.edit_cursor = row * 80 + col + offset;
}

void write_cell(screen_editor& ed, int cell, char ch) {
    auto& slot = ed.screen_text[static_cast<std::size_t>(cell)];
    if (slot == ch) return;
    slot = ch;
    ed.con.scr_set_cursor(cell / 80, cell % 80);
    ed.con.scr_put_char(1, static_cast<std::uint8_t>(ch));
}

}  // namespace cal
