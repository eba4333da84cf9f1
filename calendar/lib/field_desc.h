// A field of a calendar screen: where it lies, how wide it is, its attribute and class.
#pragma once
#include <cstdint>

namespace cal {

struct field_desc {
    std::int16_t row;
    std::int16_t col;
    std::int16_t width;
    std::int16_t attr;  // low byte the display attribute, high byte the field class
};

// Attribute words: class 0 texts, and the reverse-video editable classes 1 and 2.
inline constexpr std::int16_t attr_normal = 0x0007;
inline constexpr std::int16_t attr_bright = 0x000F;
inline constexpr std::int16_t attr_blink = 0x008F;
inline constexpr std::int16_t attr_class1 = 0x0170;
inline constexpr std::int16_t attr_class2 = 0x0270;

// Request and result words of edit_screen: one bit per key that ends the editing, one per
// field class that is editable (request) or changed (result).
namespace edit_bit {
inline constexpr std::uint16_t f1 = 0x0001;
inline constexpr std::uint16_t f2 = 0x0002;
inline constexpr std::uint16_t f3 = 0x0004;
inline constexpr std::uint16_t f4 = 0x0008;
inline constexpr std::uint16_t f5 = 0x0010;
inline constexpr std::uint16_t f6 = 0x0020;
inline constexpr std::uint16_t pgup = 0x0040;
inline constexpr std::uint16_t pgdn = 0x0080;
inline constexpr std::uint16_t enter = 0x0100;
inline constexpr std::uint16_t esc = 0x0200;
inline constexpr std::uint16_t class1 = 0x1000;
inline constexpr std::uint16_t class2 = 0x2000;
inline constexpr std::uint16_t classes = 0xF000;
}  // namespace edit_bit

}  // namespace cal
