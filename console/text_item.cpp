#include "console/text_item.h"

namespace console {

void draw_item(console& con, const text_item& item) {
    con.put_text(item.row, item.col, item.text_attr, item.text);
}

void draw_item_centred(console& con, const text_item& item, int centre) {
    con.put_centred(item.row, centre, item.text, item.text_attr);
}

void draw_field(console& con, const text_item& item, int width) {
    con.goto_rc(item.field_row, item.field_col);
    con.scr_put_char_attr(width, ' ', attr_field);
}

void goto_field(console& con, const text_item& item) {
    con.goto_rc(item.field_row, item.field_col);
}

}  // namespace console
