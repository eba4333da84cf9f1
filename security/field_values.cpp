// Numeric and group fields: the value shown for editing and the rule that takes the text back.
#include <cstdio>

#include "security/field_editor.h"

namespace security {
namespace {

// The text up to its first NUL, at most the span.
std::string text_of(std::span<const std::uint8_t> text) {
    std::string s;
    for (auto b : text) {
        if (b == 0) break;
        s += static_cast<char>(b);
    }
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string numeric_text(int value, bool left_aligned_3) {
    char buf[16];
    std::snprintf(buf, sizeof buf, left_aligned_3 ? "%-3d" : "%d", value);
    return buf;
}

take_result numeric_take(std::span<const std::uint8_t> text, std::uint8_t& value) {
    if (text.empty() || text[0] == 0) return take_result::empty;
    std::string s = text_of(text);
    std::int16_t v = 0;
    int used = console::text_to_int(s.c_str(), v);
    if (used == 0 || v < 0 || v > 255) return take_result::invalid;
    value = static_cast<std::uint8_t>(v);
    return take_result::taken;
}

std::string group_text(std::uint8_t mask) {
    std::string s;
    for (int n = 1; n <= 8; ++n)
        if (mask & (1 << (n - 1))) {
            s += static_cast<char>('0' + n);
            s += ',';
        }
    if (!s.empty()) s.back() = ' ';
    return s;
}

take_result group_take(std::span<const std::uint8_t> text, std::uint8_t& mask) {
    if (text.empty() || text[0] == 0) return take_result::empty;
    std::string s = text_of(text);
    mask = 0;
    if (s[0] == '0') return take_result::taken;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool last_of_run = i + 1 == s.size() || !is_digit(s[i + 1]);
        if (c >= '1' && c <= '8' && last_of_run) mask = static_cast<std::uint8_t>(mask | 1 << (c - '1'));
    }
    return take_result::taken;
}

void set_edit_buf(vnsecu& p, std::string_view text) {
    p.edit_buf.fill(0);
    for (std::size_t i = 0; i < text.size() && i < p.edit_buf.size(); ++i)
        p.edit_buf[i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace security
