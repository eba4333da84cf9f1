// The calendar's date and time texts: yyyymmdd and hhmm digits, no terminator inside a record.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace cal {

using date8 = std::array<char, 8>;  // yyyymmdd
using time4 = std::array<char, 4>;  // hhmm

// "Not set": they compare as digit strings, so no_date sorts before every date and no_time
// after every time.
inline constexpr date8 no_date{'0', '0', '0', '0', '0', '3', '0', '1'};
inline constexpr time4 no_time{'2', '4', '0', '0'};

// The first N characters of text, blank-padded when it is shorter.
template <std::size_t N>
std::array<char, N> fixed_text(std::string_view text) {
    std::array<char, N> out;
    out.fill(' ');
    for (std::size_t i = 0; i < N && i < text.size(); ++i) out[i] = text[i];
    return out;
}

inline date8 to_date8(std::string_view text) { return fixed_text<8>(text); }
inline time4 to_time4(std::string_view text) { return fixed_text<4>(text); }

template <std::size_t N>
std::string as_string(const std::array<char, N>& text) {
    return std::string(text.data(), N);
}

inline char fold_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares n characters with letters folded to upper case: <0, 0, >0.
inline int compare_folded(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        char x = fold_upper(a[i]), y = fold_upper(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return 0;
}

// Reads n digits as a number without validation: each character minus '0'.
inline int read_digits(const char* text, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

// Writes value right-aligned into n characters, filled on the left with fill; 0 gives all fill.
inline void write_digits(char* out, int n, int value, char fill) {
    for (int i = n - 1; i >= 0; --i) {
        if (value != 0) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        } else {
            out[i] = fill;
        }
    }
}

}  // namespace cal
