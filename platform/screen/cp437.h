// Code page 437, the PC's character set, as Unicode: what each video byte looks like on screen,
// and which byte a typed character stands for.
#pragma once
#include <cstdint>
#include <optional>

namespace platform {

// The glyph of a video byte. 01h-1Fh and 7Fh are the PC's pictures, not controls; 00h is NUL
// (shown blank), FFh the no-break space.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is cp, or nothing when code page 437 has no such character.
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp);

}  // namespace platform
