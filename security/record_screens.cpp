// Drawing, showing and editing the record screens.
#include "security/record_screens.h"

#include <string>

#include "security/field_editor.h"
#include "security/record_fields.h"

namespace security {
namespace {

std::uint8_t edit_attr(const console::console& con) {
    return con.display_kind == 7 ? console::attr_field : console::attr_title;
}

std::string stored_text(const std::uint8_t* bytes, int width) {
    std::string s;
    for (int i = 0; i < width && bytes[i] != 0; ++i) s += static_cast<char>(bytes[i]);
    return s;
}

std::string shown_value(vnsecu& p, const record_field& f) {
    const std::uint8_t* v = f.where(p);
    switch (f.kind) {
    case field_kind::attribute:
    case field_kind::numeric:
    case field_kind::numeric_left3: return numeric_text(*v);
    case field_kind::group: return group_text(*v).substr(0, static_cast<std::size_t>(f.width));
    case field_kind::user_password: {
        std::string dots;
        for (int i = 0; i < f.width; ++i)
            if (v[i] != ' ' && v[i] != 0) dots += '.';
        return dots;
    }
    default: return stored_text(v, f.width);
    }
}

record_screen screen_of_context(int context) {
    switch (context) {
    case help_context::file_screen: return record_screen::file;
    case help_context::directory_screen: return record_screen::directory;
    case help_context::password_screen: return record_screen::password;
    default: return record_screen::defaults;
    }
}

bool numeric_kind(field_kind k) {
    return k == field_kind::attribute || k == field_kind::numeric || k == field_kind::numeric_left3;
}

// The buffer edit_field works on: the record itself for text fields, edit_buf for the others.
std::span<std::uint8_t> prepare_field(vnsecu& p, const record_field& f) {
    p.edit_buf.fill(0);
    if (numeric_kind(f.kind))
        set_edit_buf(p, numeric_text(*f.where(p), f.kind == field_kind::numeric_left3));
    else if (f.kind == field_kind::group)
        set_edit_buf(p, group_text(*f.where(p)));
    else
        return {f.where(p), static_cast<std::size_t>(f.width)};
    return std::span<std::uint8_t>(p.edit_buf).first(static_cast<std::size_t>(f.width));
}

}  // namespace

void draw_record_screen(vnsecu& p, record_screen screen) {
    const screen_layout& layout = layout_of(screen);
    auto& con = p.con;
    con.clear_rect(console::work_area);
    draw_item_centred(con, *layout.title, con.centre_col);
    for (const record_field& f : layout.fields) {
        if (!f.item->text.empty()) draw_item(con, *f.item);
        draw_field(con, *f.item, f.width);
    }
}

void show_record_values(vnsecu& p, record_screen screen) {
    for (const record_field& f : layout_of(screen).fields)
        p.con.put_text(f.item->field_row, f.item->field_col, console::attr_title, shown_value(p, f));
}

void redraw_record_screen(vnsecu& p) {
    record_screen screen = screen_of_context(p.help_context);
    draw_record_screen(p, screen);
    show_record_values(p, screen);
}

void edit_record_screen(vnsecu& p, record_screen screen) {
    const screen_layout& layout = layout_of(screen);
    auto& con = p.con;
    const std::size_t count = layout.fields.size();
    std::size_t i = 0;
    p.edit_buf.fill(0);
    std::uint8_t saved_attr = con.cur_attr;
    con.cur_attr = edit_attr(con);
    p.help_context = layout.help_context;
    con.scr_cursor_on();
    while (p.state == state_code::go_on) {
        const record_field& f = layout.fields[i];
        goto_field(con, *f.item);
        std::span<std::uint8_t> text = prepare_field(p, f);
        p.mask_flag = f.kind == field_kind::user_password;
        edit_field(p, text);
        p.mask_flag = false;
        // F4 and F5 abandon the record: nothing is taken back, and the key is not lost.
        if (p.state == state_code::go_on || p.state == state_code::previous_field) {
            take_result r = take_field(p, f, text);
            p.edit_buf.fill(0);
            if (r == take_result::invalid) {
                p.state = state_code::go_on;
                continue;
            }
        }
        if (p.state == state_code::go_on) {
            if (++i == count) p.state = state_code::record_complete;
        } else if (p.state == state_code::previous_field) {
            if (i > 0) --i;
            p.state = state_code::go_on;
        }
    }
    if (p.state == state_code::record_complete) {
        if (screen == record_screen::password) p.password_rec.kind = kind::password;
        p.modified = true;
        p.record_saved = true;
        p.state = state_code::go_on;
    }
    con.cur_attr = saved_attr;
    con.scr_cursor_off();
}

}  // namespace security
