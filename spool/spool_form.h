// The spool parameter form of initiate (I) and set-template (S): its values, and how each key
// moves the cursor or changes a value. The screen itself is drawn by spool_form().
#pragma once
#include <array>
#include <cstdint>

namespace spool {

inline constexpr int form_col = 16;  // where every field starts
inline constexpr int text_row = 18;
inline constexpr int text_bytes = 64;
inline constexpr int text_last_col = 79;

struct form_values {
    int device = 1;  // index into the available devices, from 1
    std::array<char, 14> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char queue = '2';
    char notice = '4';
    std::array<char, 2> days{'0', '0'};
    char page = 'N';
    char form_feed = 'Y';
    std::array<char, 4> test_count{'0', '0', '0', '0'};
    // The text as bytes and as two lower-case hexadecimal digits a byte; the mode says which
    // of the two is being edited.
    std::array<std::uint8_t, text_bytes> text{};
    std::array<char, 2 * text_bytes> hex{};
    bool hex_mode = false;
    int row = 6;
    int col = form_col;
};

// The editing copy converted into the other: bytes to digits in ASCII mode, digits to bytes in
// HEX mode.
void convert_text(form_values& f);
void bytes_to_hex(form_values& f);

// Each returns false when the key is refused where the cursor stands (the caller beeps).
// devices: how many are available; Right and Left on row 6 change the device.
bool form_up(form_values& f, int devices);
bool form_down(form_values& f);
bool form_enter(form_values& f);
bool form_right(form_values& f, int devices);
bool form_left(form_values& f, int devices);
bool form_backspace(form_values& f);
bool form_delete(form_values& f);
bool form_char(form_values& f, std::uint8_t ch);
// F7: the text converted, the mode switched, a cursor in the text kept on its byte.
void form_switch_mode(form_values& f);

}  // namespace spool
