// Number texts with the PC's 16-bit arithmetic and its truncation to the low-order digits.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "console/console.h"

namespace console {

int text_to_int(const char* text, std::int16_t& value_out) {
    int i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    } else if (text[0] == '+') {
        i = 1;
    }
    std::uint16_t value = 0;
    while (text[i] >= '0' && text[i] <= '9') {
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
        ++i;
    }
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    value_out = static_cast<std::int16_t>(value);
    return i;
}

int uint_to_text(char* buf, std::uint16_t value, int size) {
    buf[0] = '\0';
    if (size < 2) return 0;
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
    } while (value != 0);
    if (n > size - 1) n = size - 1;  // the low-order digits stay
    for (int i = 0; i < n; ++i) buf[i] = digits[n - 1 - i];
    buf[n] = '\0';
    return n;
}

int int_to_text(char* buf, std::int16_t value, int size) {
    buf[0] = '\0';
    if (size < 2) return 0;
    int sign = 0;
    auto magnitude = static_cast<std::uint16_t>(value);
    if (value < 0) {
        if (size < 3) return 0;
        buf[0] = '-';
        sign = 1;
        magnitude = static_cast<std::uint16_t>(0u - magnitude);
    }
    return uint_to_text(buf + sign, magnitude, size - 1 - sign) + sign;
}

const char* skip_blanks(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
           *text == '\f')
        ++text;
    return text;
}

}  // namespace console
