// BIOS keyboard words the programs test: scan code high, ASCII low.
#pragma once
#include <cstdint>

namespace console::key {
inline constexpr std::uint16_t f1 = 0x3B00;
inline constexpr std::uint16_t f2 = 0x3C00;
inline constexpr std::uint16_t f3 = 0x3D00;
inline constexpr std::uint16_t f4 = 0x3E00;
inline constexpr std::uint16_t f5 = 0x3F00;
inline constexpr std::uint16_t f6 = 0x4000;
inline constexpr std::uint16_t f7 = 0x4100;
inline constexpr std::uint16_t f8 = 0x4200;
inline constexpr std::uint16_t f9 = 0x4300;
inline constexpr std::uint16_t f10 = 0x4400;
inline constexpr std::uint16_t home = 0x4700;
inline constexpr std::uint16_t up = 0x4800;
inline constexpr std::uint16_t pgup = 0x4900;
inline constexpr std::uint16_t left = 0x4B00;
inline constexpr std::uint16_t right = 0x4D00;
inline constexpr std::uint16_t end = 0x4F00;
inline constexpr std::uint16_t down = 0x5000;
inline constexpr std::uint16_t pgdn = 0x5100;
inline constexpr std::uint16_t ins = 0x5200;
inline constexpr std::uint16_t del = 0x5300;
inline constexpr std::uint16_t shift_tab = 0x0F00;
inline constexpr std::uint16_t tab = 0x0F09;
inline constexpr std::uint16_t backspace = 0x0E08;
inline constexpr std::uint16_t enter = 0x1C0D;
inline constexpr std::uint16_t esc = 0x011B;
inline constexpr std::uint16_t ctrl_c = 0x2E03;
}  // namespace console::key
