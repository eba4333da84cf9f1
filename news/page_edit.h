// Typing into the page on screen rows 2 to 21: the cursor, characters, rows.
#pragma once
#include <cstdint>

#include "news/program.h"

namespace news {

inline constexpr int last_page_row = page_top_row + page_rows - 1;  // screen row 21
inline constexpr int last_cursor_col = 77;

// The editing keys; false for a key that is not one of them.
bool edit_page_key(vnnews& p, std::uint16_t key);

// Types ch at the cursor, in insert mode after moving the rest of the row right.
void type_char(vnnews& p, std::uint8_t ch);

}  // namespace news
