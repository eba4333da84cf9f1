#include "platform/screen/cp437_narrow.h"

#include <string_view>

namespace platform {

namespace {

// 00h-1Fh: the PC's pictures (NUL blank).
constexpr std::string_view low_ascii = " oo*****#o#o+dd*><|!PS_|^v><L-^v";
// 80h-FFh; B3h-DAh are line drawing, their place here holds the fallback never used.
constexpr std::string_view high_ascii =
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    ":%#|++++++|+++++"   // B0h
    "+++++-+++++++-++"   // C0h
    "+++++++++++#_||\""  // D0h
    "aBGpSsutFOOd8fen"   // E0h
    "=+><||/~o..vn2# ";  // F0h

// B3h to DAh: single and double lines alike, the terminal has only one weight.
constexpr std::string_view frame_letters =
    "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

static_assert(low_ascii.size() == 0x20);
static_assert(high_ascii.size() == 0x80);
static_assert(frame_letters.size() == 0xDA - 0xB3 + 1);

}  // namespace

narrow_glyph cp437_to_narrow(std::uint8_t byte) {
    if (byte >= 0xB3 && byte <= 0xDA) return {frame_letters[byte - 0xB3], true};
    if (byte < 0x20) return {low_ascii[byte], false};
    if (byte == 0x7F) return {'^', false};
    if (byte < 0x7F) return {static_cast<char>(byte), false};
    return {high_ascii[byte - 0x80], false};
}

}  // namespace platform
