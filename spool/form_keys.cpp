// How the spool parameter form's keys move its cursor and change its values.
#include <algorithm>
#include <cstdio>

#include "spool/spool_form.h"

namespace spool {

namespace {

// The cursor moves below step by 1 or 2 between these rows, so moving a field means changing
// form_up, form_down and form_enter too.
constexpr int device_row = 6;
constexpr int name_row = 8;
// The name ends at column 29 and the queue digit stands on the same row at 47, so the cursor jumps
// between the two.
constexpr int name_last = 29;
constexpr int queue_col = 47;
constexpr int notice_row = 10;
constexpr int days_row = 12;
constexpr int page_row = 14;
constexpr int form_feed_row = 15;
constexpr int count_row = 16;
// Must be the row right below text_row: hex_digit_at and form_down reach it by a step of one.
constexpr int hex_row_2 = 19;
constexpr int row_digits = 64;

// The bottom of the cursor's round, which depends on the mode: the text has a second row only as
// hex digits.
int last_text_row(const form_values& f) {
    return f.hex_mode ? hex_row_2 : text_row;
}

void go(form_values& f, int row, int col = form_col) {
    f.row = row;
    f.col = col;
}

bool in_text(const form_values& f) {
    return f.row == text_row || (f.hex_mode && f.row == hex_row_2);
}

// Index into f.hex: the third place of the second row is 64 + 2 = 66, the high digit of byte 33.
int hex_digit_at(const form_values& f) {
    return (f.row - text_row) * row_digits + f.col - form_col;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

bool is_hex(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One place of the text removed at index i: digits shift to the end with a "0" entering; bytes
// shift only up to the first 0 byte after i.
void remove_text_at(form_values& f, int i) {
    // The digits after i change their pairing: 4142 without its first digit starts 142, so byte 0
    // becomes 14h. The bytes must be worked out anew.
    if (f.hex_mode) {
        std::copy(f.hex.begin() + i + 1, f.hex.end(), f.hex.begin() + i);
        f.hex.back() = '0';
        convert_text(f);
        return;
    }
    auto from = f.text.begin() + i;
    // The search starts after i, so that a 0 byte at i can itself be removed. In A, B, 0, C
    // removing A gives B, 0, 0, C: what follows the 0 stays in place.
    auto zero = std::find(from + 1, f.text.end(), std::uint8_t{0});
    if (zero == f.text.end()) {
        std::copy(from + 1, f.text.end(), from);
        f.text.back() = 0;
    } else {
        std::copy(from + 1, zero + 1, from);
    }
    convert_text(f);
}

template <std::size_t N>
void remove_at(std::array<char, N>& field, int i, char filler) {
    std::copy(field.begin() + i + 1, field.end(), field.begin() + i);
    field.back() = filler;
}

}  // namespace

// Writes lower-case digits while form_char stores upper-case ones; hex_value reads both.
void bytes_to_hex(form_values& f) {
    for (int i = 0; i < text_bytes; ++i) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", f.text[static_cast<std::size_t>(i)]);
        f.hex[static_cast<std::size_t>(2 * i)] = buf[0];
        f.hex[static_cast<std::size_t>(2 * i + 1)] = buf[1];
    }
}

// The side being edited is the source: digits in hex mode, bytes otherwise. Digits 4 and 1 give 4
// * 16 + 1 = 65.
void convert_text(form_values& f) {
    if (!f.hex_mode) return bytes_to_hex(f);
    for (std::size_t i = 0; i < f.text.size(); ++i)
        f.text[i] =
            static_cast<std::uint8_t>(hex_value(f.hex[2 * i]) * 16 + hex_value(f.hex[2 * i + 1]));
}

bool form_up(form_values& f, int devices) {
    switch (f.row) {
        case device_row:
            go(f, last_text_row(f));
            break;
        case name_row:
            // With one device there is nothing to choose, so the cursor goes round to the bottom.
            go(f, devices > 1 ? device_row : last_text_row(f));
            break;
        case notice_row:
        case days_row:
        case page_row:
            go(f, f.row - 2);
            break;
        case form_feed_row:
        case count_row:
            go(f, f.row - 1);
            break;
        case text_row:
            go(f, count_row);
            break;
        case hex_row_2:
            go(f, text_row, f.col);
            break;
        default:
            return false;
    }
    return true;
}

bool form_down(form_values& f) {
    if (f.row == last_text_row(f)) {
        go(f, device_row);
    } else if (f.row == page_row || f.row == form_feed_row || f.row == text_row) {
        // The column is kept, so in hex mode the cursor goes straight down to the second row of
        // digits.
        go(f, f.row + 1, f.col);
    } else {
        go(f, f.row + 2);
    }
    return true;
}

bool form_enter(form_values& f) {
    // The name row has two fields: the first Enter goes to the queue, the next one to row 10.
    if (f.row == name_row && f.col < queue_col) {
        f.col = queue_col;
    } else if (f.row == last_text_row(f)) {
        go(f, device_row);
    } else if (f.row == page_row || f.row == form_feed_row || f.row == text_row) {
        go(f, f.row + 1);
    } else {
        go(f, f.row + 2);
    }
    return true;
}

// On the device row the selection moves and the cursor stays; elsewhere the cursor moves along its
// row. False leaves the form unchanged.
bool form_right(form_values& f, int devices) {
    switch (f.row) {
        case device_row:
            f.device = f.device >= devices ? 1 : f.device + 1;
            return true;
        case name_row:
            if (f.col == queue_col) return false;
            f.col = f.col == name_last ? queue_col : f.col + 1;
            return true;
        case days_row:
            if (f.col != form_col) return false;
            ++f.col;
            return true;
        case count_row:
            if (f.col >= form_col + 3) return false;
            ++f.col;
            return true;
        case text_row:
            if (f.col < text_last_col) {
                ++f.col;
                return true;
            }
            // In hex mode the digits run on from the end of the first row to the second.
            if (!f.hex_mode) return false;
            go(f, hex_row_2);
            return true;
        case hex_row_2:
            if (f.col >= text_last_col) return false;
            ++f.col;
            return true;
        default:
            return false;
    }
}

bool form_left(form_values& f, int devices) {
    switch (f.row) {
        case device_row:
            f.device = f.device <= 1 ? devices : f.device - 1;
            return true;
        case name_row:
            if (f.col == form_col) return false;
            f.col = f.col == queue_col ? name_last : f.col - 1;
            return true;
        case days_row:
        case count_row:
        case text_row:
            if (f.col == form_col) return false;
            --f.col;
            return true;
        case hex_row_2:
            if (f.col == form_col)
                go(f, text_row, text_last_col);
            else
                --f.col;
            return true;
        default:
            return false;
    }
}

// Removes the place before the cursor and steps back onto it.
bool form_backspace(form_values& f) {
    int i = f.col - form_col;
    if (in_text(f)) {
        // Only the first row has nothing before its first place; on the second, digit 64 has digit
        // 63 before it, at the end of the first row.
        if (f.row == text_row && f.col == form_col) return false;
        int at = f.hex_mode ? hex_digit_at(f) - 1 : i - 1;
        remove_text_at(f, at);
        if (f.row == hex_row_2 && f.col == form_col)
            go(f, text_row, text_last_col);
        else
            --f.col;
        return true;
    }
    if (f.row == count_row && i > 0 && i < 4) {
        remove_at(f.test_count, i - 1, '0');
        --f.col;
        return true;
    }
    if (f.row == days_row && i == 1) {
        // Days 15 become 50: the first digit goes, the second takes its place and 0 fills up.
        f.days[0] = f.days[1];
        f.days[1] = '0';
        f.col = form_col;
        return true;
    }
    // The column limit keeps Backspace on the queue digit from touching the name.
    if (f.row == name_row && i > 0 && f.col <= name_last + 1) {
        remove_at(f.name, i - 1, ' ');
        --f.col;
        return true;
    }
    return false;
}

// Del at the first place of the text removes it as on every other field.
bool form_delete(form_values& f) {
    int i = f.col - form_col;
    if (in_text(f)) {
        remove_text_at(f, f.hex_mode ? hex_digit_at(f) : i);
        return true;
    }
    if (f.row == count_row && i >= 0 && i < 4) {
        remove_at(f.test_count, i, '0');
        return true;
    }
    if (f.row == days_row && (i == 0 || i == 1)) {
        // From 15 the first place gives 50, the second 10; the cursor stays.
        if (i == 0) f.days[0] = f.days[1];
        f.days[1] = '0';
        return true;
    }
    if (f.row == name_row && i >= 0 && f.col <= name_last) {
        remove_at(f.name, i, ' ');
        return true;
    }
    return false;
}

// Stores the character under the cursor and moves on, past the last place into the next field;
// false refuses it with the form unchanged.
bool form_char(form_values& f, std::uint8_t ch) {
    auto c = static_cast<char>(ch);
    switch (f.row) {
        case name_row:
            if (f.col == queue_col) {
                if (c < '1' || c > '3') return false;
                f.queue = c;
                go(f, notice_row);
                return true;
            }
            if (ch < 0x20 || ch > 0x7E) return false;
            f.name[static_cast<std::size_t>(f.col - form_col)] = c;
            f.col = f.col == name_last ? queue_col : f.col + 1;
            return true;
        case notice_row:
            if (c < '0' || c > '6' || c == '3') return false;
            f.notice = c;
            go(f, days_row);
            return true;
        case days_row:
            if (c < '0' || c > '9') return false;
            f.days[static_cast<std::size_t>(f.col - form_col)] = c;
            if (f.col == form_col)
                ++f.col;
            else
                go(f, page_row);
            return true;
        case page_row:
        case form_feed_row: {
            char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            if (up != 'Y' && up != 'N') return false;
            (f.row == page_row ? f.page : f.form_feed) = up;
            go(f, f.row + 1);
            return true;
        }
        case count_row:
            if (c < '0' || c > '9') return false;
            f.test_count[static_cast<std::size_t>(f.col - form_col)] = c;
            if (f.col < form_col + 3)
                ++f.col;
            else
                go(f, text_row);
            return true;
        case text_row:
        case hex_row_2:
            if (!f.hex_mode) {
                if (f.row != text_row) return false;
                // Only the bytes are written here; the digits catch up at the next convert_text.
                f.text[static_cast<std::size_t>(f.col - form_col)] = ch;
                if (f.col < text_last_col)
                    ++f.col;
                else
                    go(f, device_row);
                return true;
            }
            if (!is_hex(ch)) return false;
            // is_hex has passed, so from 'a' upward only a to f can occur.
            f.hex[static_cast<std::size_t>(hex_digit_at(f))] =
                c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
            if (f.col < text_last_col)
                ++f.col;
            else
                go(f, f.row == text_row ? hex_row_2 : device_row);
            return true;
        default:
            return false;
    }
}

// The conversion comes first, while hex_mode still tells which side was edited. was_text too is
// taken before the switch, as in_text counts the second row only in hex mode.
void form_switch_mode(form_values& f) {
    convert_text(f);
    bool was_text = in_text(f);
    if (!f.hex_mode) {
        // Byte 40 becomes digit 80, the 17th place of the second row.
        int digit = 2 * (f.col - form_col);
        f.hex_mode = true;
        if (was_text) go(f, text_row + digit / row_digits, form_col + digit % row_digits);
    } else {
        int digit = hex_digit_at(f);
        f.hex_mode = false;
        // Both digits of a byte lead back to it: 80 and 81 give 40.
        if (was_text) go(f, text_row, form_col + digit / 2);
    }
}

}  // namespace spool
