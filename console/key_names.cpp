#include "console/key_names.h"

#include <array>
#include <utility>

#include "console/keys.h"

namespace console {

std::string key_name(std::uint16_t k) {
    static constexpr std::array<std::pair<std::uint16_t, const char*>, 26> named{{
        {key::f1, "F1"},       {key::f2, "F2"},         {key::f3, "F3"},
        {key::f4, "F4"},       {key::f5, "F5"},         {key::f6, "F6"},
        {key::f7, "F7"},       {key::f8, "F8"},         {key::f9, "F9"},
        {key::f10, "F10"},     {key::home, "Home"},     {key::up, "Up arrow"},
        {key::pgup, "PgUp"},   {key::left, "Left arrow"}, {key::right, "Right arrow"},
        {key::end, "End"},     {key::down, "Down arrow"}, {key::pgdn, "PgDn"},
        {key::ins, "Ins"},     {key::del, "Del"},       {key::shift_tab, "Shift-Tab"},
        {key::tab, "Tab"},     {key::backspace, "Backspace"}, {key::enter, "Enter"},
        {key::esc, "Esc"},     {key::ctrl_c, "Ctrl-C"},
    }};
    for (const auto& [word, name] : named)
        if (word == k) return name;
    // F1 to F10 held with Shift (54h..5Dh), Ctrl (5Eh..67h) or Alt (68h..71h).
    int scan = k >> 8;
    if ((k & 0xFF) == 0 && scan >= 0x54 && scan <= 0x71) {
        static constexpr const char* held[] = {"Shift-F", "Ctrl-F", "Alt-F"};
        return held[(scan - 0x54) / 10] + std::to_string((scan - 0x54) % 10 + 1);
    }
    static constexpr std::array<std::pair<std::uint16_t, const char*>, 10> ctrl_cursor{{
        {0x7300, "Ctrl-Left arrow"}, {0x7400, "Ctrl-Right arrow"}, {0x7500, "Ctrl-End"},
        {0x7600, "Ctrl-PgDn"},       {0x7700, "Ctrl-Home"},        {0x8400, "Ctrl-PgUp"},
        {0x8D00, "Ctrl-Up arrow"},   {0x9100, "Ctrl-Down arrow"},  {0x9200, "Ctrl-Ins"},
        {0x9300, "Ctrl-Del"},
    }};
    for (const auto& [word, name] : ctrl_cursor)
        if (word == k) return name;
    auto ascii = static_cast<std::uint8_t>(k & 0xFF);
    if (ascii == 0) return "scan " + std::to_string(k >> 8);
    if (ascii < 0x20) return std::string("Ctrl-") + static_cast<char>('A' + ascii - 1);
    if (ascii == ' ') return "Space";
    return std::string("'") + static_cast<char>(ascii) + "'";
}

}  // namespace console
