// The screen conventions VNNEWS's functions share: text, frame lines, blanking and line input.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "news/program.h"

namespace news {

inline constexpr std::uint8_t attr_text = 0x17;
inline constexpr std::uint8_t attr_frame = 0x14;
inline constexpr std::uint8_t attr_input = 0x74;
inline constexpr std::uint8_t attr_plain = 0x07;

// Every attribute is 07h on a monochrome display.
std::uint8_t shown_attr(const vnnews& p, std::uint8_t attr);

// Writes text from (row, col); after column 79 the next character goes to the next row.
// cur_row and cur_col are left after the last character.
void news_put_text(vnnews& p, std::string_view text, int row, int col, std::uint8_t attr);
void news_put_centred(vnnews& p, int row, int centre, std::string_view text, std::uint8_t attr);
void news_set_cursor(vnnews& p, int row, int col);

void frame_line(vnnews& p, int row);
void blank_screen(vnnews& p, std::uint8_t attr);
void blank_rows(vnnews& p, int top, int bottom, std::uint8_t attr);
// A message from column 0 of its row in 17h, over what was there.
void message(vnnews& p, int row, std::string_view text);

// One line at the cursor: the number of characters, or -1 for Esc (buf then empty).
int news_line_input(vnnews& p, std::string& buf, int max);

// A key's ASCII byte, and whether it is a character that may be typed into a page or a name:
// control characters (function and cursor keys give 0, 1Ah ends an item) are not.
inline std::uint8_t ascii_of(std::uint16_t key) {
    return static_cast<std::uint8_t>(key & 0xFF);
}
inline bool typeable(std::uint8_t ch) {
    return ch >= 0x20;
}

}  // namespace news
