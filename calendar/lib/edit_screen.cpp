// The editor's key loop: typing, moving between fields, the restore, duplicate and clear keys.
#include "calendar/lib/screen_editor.h"
#include "console/keys.h"

namespace cal {
namespace {

namespace key = console::key;

struct editing {
    screen_editor& ed;
    std::uint16_t request;

    std::uint8_t flags(int cell) const { return ed.cell_flags[static_cast<std::size_t>(cell)]; }
    int field_class(int cell) const { return flags(cell) & cell_flag::class_mask; }
    bool is_start(int cell) const { return (flags(cell) & cell_flag::field_start) != 0; }
    bool is_end(int cell) const { return (flags(cell) & cell_flag::field_end) != 0; }
    char text(int cell) const { return ed.screen_text[static_cast<std::size_t>(cell)]; }

    bool editable(int cell) const {
        if (cell < 0 || cell >= screen_cells) return false;
        int c = field_class(cell);
        return c != 0 && (request & (0x1000u << (c - 1))) != 0;
    }
    bool editable_start(int cell) const { return is_start(cell) && editable(cell); }

    int start_of(int cell) const {
        while (cell > 0 && !is_start(cell)) --cell;
        return cell;
    }
    int end_of(int cell) const {
        while (cell < screen_cells - 1 && !is_end(cell)) ++cell;
        return cell;
    }

    // The next field start after from, wrapping to the start of the screen; -1 when none.
    template <typename Pred>
    int next_start(int from, Pred want) const {
        for (int i = 1; i <= screen_cells; ++i) {
            int cell = ((from + i) % screen_cells + screen_cells) % screen_cells;
            if (is_start(cell) && want(cell)) return cell;
        }
        return -1;
    }
    template <typename Pred>
    int prev_start(int from, Pred want) const {
        for (int i = 1; i <= screen_cells; ++i) {
            int cell = ((from - i) % screen_cells + screen_cells) % screen_cells;
            if (is_start(cell) && want(cell)) return cell;
        }
        return -1;
    }
    int next_any(int from) const {
        return next_start(from, [](int) { return true; });
    }
    int next_editable(int from) const {
        return next_start(from, [this](int c) { return editable(c); });
    }
    int prev_editable(int from) const {
        return prev_start(from, [this](int c) { return editable(c); });
    }

    // Moves the cursor to cell; a cell outside the screen refuses the key.
    bool move_to(int cell) {
        if (cell < 0 || cell >= screen_cells) return false;
        ed.edit_cursor = cell;
        return true;
    }

    void restore(int from, int to) {
        for (int cell = from; cell <= to; ++cell)
            write_cell(ed, cell, ed.saved_text[static_cast<std::size_t>(cell)]);
    }
    void remove_at(int cell) {
        int end = end_of(cell);
        for (int i = cell; i < end; ++i) write_cell(ed, i, text(i + 1));
        write_cell(ed, end, ' ');
    }

    template <typename Each>
    void each_marked_field(Each each) const {
        for (int cell = 0; cell < screen_cells; ++cell)
            if (is_start(cell)) {
                int end = end_of(cell);
                each(cell, end);
                cell = end;
            }
    }

    bool same_flags(int from_a, int from_b, int width) const {
        for (int i = 0; i < width; ++i)
            if (flags(from_a + i) != flags(from_b + i)) return false;
        return true;
    }

    bool type_char(char ch) {
        int cur = ed.edit_cursor;
        if (!editable(cur) || cur + 1 >= screen_cells) return false;
        if (ed.insert_mode) {
            int end = end_of(cur);
            if (text(end) != ' ') return false;
            for (int i = end; i > cur; --i) write_cell(ed, i, text(i - 1));
        }
        write_cell(ed, cur, ch);
        ed.edit_cursor = cur + 1;
        return true;
    }

    bool duplicate_above() {
        int cur = ed.edit_cursor;
        int start = start_of(cur), width = end_of(cur) - start + 1;
        if (start < 80 || !same_flags(start - 80, start, width)) return false;
        for (int i = 0; i < width; ++i) write_cell(ed, start + i, text(start - 80 + i));
        if (start + 80 + width <= screen_cells && same_flags(start + 80, start, width))
            ed.edit_cursor = cur + 80;
        return true;
    }

    // One key: the result bits it ends the editing with, or 0; refused keys beep.
    std::uint16_t act(std::uint16_t k) {
        bool ok = true;
        std::uint16_t result = 0;
        const int cur = ed.edit_cursor;
        const auto ascii = static_cast<std::uint8_t>(k & 0xFF);
        const bool any_editable = next_editable(-1) >= 0;
        const bool in_field = editable(cur);
        if (ascii >= 0x20 && ascii <= 0x7F) {
            ok = type_char(static_cast<char>(ascii));
        } else {
            switch (k) {
                case key::esc: result = request & edit_bit::esc; break;
                case key::enter:
                    result = request & edit_bit::enter;
                    if (result == 0) {
                        int next = next_any((cur / 80 + 1) * 80 - 1);
                        if (next >= 0) ed.edit_cursor = next;
                    }
                    break;
                case key::f1: result = request & edit_bit::f1; break;
                case key::f2: result = request & edit_bit::f2; break;
                case key::f3: result = request & edit_bit::f3; break;
                case key::f5: result = request & edit_bit::f5; break;
                case key::f6: result = request & edit_bit::f6; break;
                case key::pgup: result = request & edit_bit::pgup; break;
                case key::pgdn: result = request & edit_bit::pgdn; break;
                case key::f4:
                    ed.con.scr_scroll_up(console::whole_screen, 0, 0x07);
                    result = request & edit_bit::f4;
                    break;
                case key::f7:
                    each_marked_field([this](int from, int to) { restore(from, to); });
                    break;
                case key::f8:
                    ok = in_field;
                    if (ok) {
                        restore(start_of(cur), end_of(cur));
                        ed.edit_cursor = next_any(cur);
                    }
                    break;
                case key::f9: ok = in_field && duplicate_above(); break;
                case key::f10:
                    ok = in_field;
                    if (ok) {
                        for (int cell = cur, end = end_of(cur); cell <= end; ++cell) write_cell(ed, cell, ' ');
                        ed.edit_cursor = next_any(cur);
                    }
                    break;
                case key::del:
                    ok = in_field;
                    if (ok) remove_at(cur);
                    break;
                case key::backspace:
                    ok = in_field && !is_start(cur);
                    if (ok) {
                        ed.edit_cursor = cur - 1;
                        if (ed.insert_mode) remove_at(cur - 1);
                        else write_cell(ed, cur - 1, ' ');
                    }
                    break;
                case key::ins: ed.insert_mode = !ed.insert_mode; break;
                case key::tab: ok = any_editable && move_to(next_editable(cur)); break;
                case key::shift_tab: ok = any_editable && move_to(prev_editable(cur)); break;
                case key::home: ok = any_editable && move_to(next_editable(-1)); break;
                case key::end: ok = any_editable && move_to(prev_editable(screen_cells)); break;
                case key::up:
                    ok = any_editable && move_to(prev_editable(cur >= 80 ? cur - 79 : cur));
                    break;
                case key::down:
                    ok = any_editable &&
                         move_to(next_editable(cur < screen_cells - 80 ? cur + 79 : cur));
                    break;
                case key::left:
                    ok = cur % 80 != 0 && editable(cur - 1) && move_to(cur - 1);
                    break;
                case key::right:
                    ok = cur % 80 != 79 && editable(cur + 1) && move_to(cur + 1);
                    break;
                default: ok = false; break;
            }
        }
        if (!ok) ed.con.beep();
        return result;
    }
};

}  // namespace

std::uint16_t edit_screen(screen_editor& ed, std::uint16_t request, int& row_out, int& col_out) {
    editing e{ed, request};
    if (ed.first_run) {
        ed.first_run = false;
        ed.saved_text = ed.screen_text;
    }
    if (ed.edit_cursor < 0) {
        int first = e.next_any(-1);
        ed.edit_cursor = first >= 0 ? first : 0;
    } else if (ed.edit_cursor >= screen_cells) {
        ed.edit_cursor = 0;
    }
    std::uint16_t result = 0;
    bool first_key = true;
    while (result == 0) {
        ed.con.scr_set_cursor(ed.edit_cursor / 80, ed.edit_cursor % 80);
        std::uint16_t k = ed.con.kbd_wait();
        result = e.act(k);
        if (first_key) {
            first_key = false;
            clear_field(ed, ed.message_line);
        }
    }
    row_out = ed.edit_cursor / 80;
    col_out = ed.edit_cursor % 80;
    ed.con.scr_set_cursor(24, 0);
    if (request & edit_bit::classes) {
        e.each_marked_field([&](int from, int to) {
            for (int cell = from; cell <= to; ++cell)
                if (ed.screen_text[static_cast<std::size_t>(cell)] !=
                    ed.saved_text[static_cast<std::size_t>(cell)])
                    result = static_cast<std::uint16_t>(result | e.field_class(cell) << 12);
        });
    }
    return result;
}

}  // namespace cal
