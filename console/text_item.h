// One fixed screen text: its position, the position of the entry field that belongs to it, and
// both attributes. Every text VNSECU and VNSPOOL put on a screen is one of these.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace console {

struct text_item {
    std::int16_t row = 0;
    std::int16_t col = 0;  // 0 for texts drawn centred
    std::int16_t field_row = 0;
    std::int16_t field_col = 0;
    std::uint8_t text_attr = attr_text;
    std::uint8_t field_attr = attr_text;
    std::string_view text;
};

// put_text at the item's place in its text attribute.
void draw_item(console& con, const text_item& item);
// put_centred on the item's row about centre.
void draw_item_centred(console& con, const text_item& item, int centre);
// width blanks in 70h at the item's field, on every display; the cursor stays at the field.
void draw_field(console& con, const text_item& item, int width);
void goto_field(console& con, const text_item& item);

}  // namespace console
