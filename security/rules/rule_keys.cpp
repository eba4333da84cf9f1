// Names, passwords, node IDs and paths in the form they are compared in.
#include "security/rules/rule_keys.h"

#include <algorithm>

#include "security/file/dos_path_parts.h"

namespace security {

std::optional<std::string> fixed_key(std::string_view text, std::size_t width) {
    if (text.size() > width) return std::nullopt;
    std::string key(width, ' ');
    std::transform(text.begin(), text.end(), key.begin(), dos_upper);
    return key;
}

std::string stored_key(std::span<const std::uint8_t> field) {
    std::string key(field.size(), ' ');
    for (std::size_t i = 0; i < field.size() && field[i] != 0; ++i)
        key[i] = dos_upper(static_cast<char>(field[i]));
    return key;
}

std::string shown_text(std::span<const std::uint8_t> field) {
    std::string text;
    for (std::uint8_t b : field) {
        if (b == 0) break;
        text += static_cast<char>(b);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace security
