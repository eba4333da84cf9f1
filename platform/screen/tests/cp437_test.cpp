/*
 * Checks the code page 437 conversions in both directions and the narrow mapping that drawing uses
 * without UTF-8. The first tests hold the two Unicode conversions against each other and against
 * known glyphs; the last holds the narrow mapping to printable ASCII plus a line-drawing flag.
 */
#include "platform/screen/cp437.h"
#include "platform/screen/cp437_narrow.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The round trip proves that no two bytes share a code point: if they did, one of them would come
// back as the other.
TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte)), byte) << std::hex << b;
        if (b != 0 && b != 0x20 && b != 0xFF) {
            EXPECT_NE(cp437_to_unicode(byte), U' ') << b;
        }
    }
}

TEST(Cp437, KnownGlyphs) {
    struct {
        std::uint8_t byte;
        char32_t glyph;
    } known[] = {
        {0x00, 0x0000}, {0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x10, U'►'}, {0x1A, U'→'},
        {0x1F, U'▼'},   {0x20, U' '}, {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'},
        {0xB3, U'│'},   {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'}, {0xE1, U'ß'},
        {0xF8, U'°'},   {0xFE, U'■'}, {0xFF, 0x00A0},
    };
    for (auto [byte, glyph] : known) EXPECT_EQ(cp437_to_unicode(byte), glyph) << int{byte};
}

TEST(Cp437, CharactersOutsideTheCodePage) {
    // The last value is one past 0x10FFFF, the end of Unicode, so out-of-range input must also
    // give no byte.
    for (char32_t cp : {U'€', U'ł', U'😀', char32_t{0x110000}})
        EXPECT_FALSE(unicode_to_cp437(cp)) << static_cast<unsigned>(cp);
}

}  // namespace
}  // namespace platform

namespace {

TEST(Cp437Narrow, EveryByteIsPrintableAsciiAndOnlyFramesUseLineDrawing) {
    for (int b = 0; b < 256; ++b) {
        auto g = platform::cp437_to_narrow(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(g.ch >= 0x20 && g.ch < 0x7F) << b;
        EXPECT_EQ(g.line_drawing, b >= 0xB3 && b <= 0xDA) << b;
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(g.ch, b);
        }
    }
    // Single and double frames share a letter: 0xC4 and 0xCD both give 'q'.
    const struct {
        std::uint8_t byte;
        char ch;
    } cases[] = {{0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'},
                 {0xBC, 'j'}, {0xCC, 't'}, {0xB9, 'u'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCE, 'n'}, {0xDA, 'l'},
                 {0x82, 'e'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'}, {0xF8, 'o'}, {0xFF, ' '}, {0x00, ' '}};
    for (const auto& c : cases) EXPECT_EQ(platform::cp437_to_narrow(c.byte).ch, c.ch) << int(c.byte);
}

}  // namespace
