// The one-row field editor every VNSECU entry goes through, and the numeric and group fields'
// conversions between values and the text being edited.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "security/program.h"

namespace security {

// Edits buf in place at cur_row, cur_col in cur_attr. Leaves p.state 0 (move on), -1 (previous
// field), 2 (F4) or 3 (F5). NULs stay where nothing was typed; nothing is trimmed.
void edit_field(vnsecu& p, std::span<std::uint8_t> buf);

enum class take_result { empty, invalid, taken };

// "%d", or "%-3d" for a password record's user security.
std::string numeric_text(int value, bool left_aligned_3 = false);
// An empty text keeps value; no number or one outside 0 to 255 is invalid.
take_result numeric_take(std::span<const std::uint8_t> text, std::uint8_t& value);
// The digits of the set groups, each followed by a comma, the last comma a blank: 05h is "1,3 ".
std::string group_text(std::uint8_t mask);
// An empty text keeps mask; a leading '0' clears it; else each digit 1 to 8 that no digit
// follows sets its group.
take_result group_take(std::span<const std::uint8_t> text, std::uint8_t& mask);

// edit_buf emptied, then holding text.
void set_edit_buf(vnsecu& p, std::string_view text);

}  // namespace security
