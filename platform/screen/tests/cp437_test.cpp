#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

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
    for (char32_t cp : {U'€', U'ł', U'😀', char32_t{0x110000}})
        EXPECT_FALSE(unicode_to_cp437(cp)) << static_cast<unsigned>(cp);
}

}  // namespace
}  // namespace platform
