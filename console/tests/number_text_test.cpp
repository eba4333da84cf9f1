#include <gtest/gtest.h>

#include <string>

#include "console/console.h"

namespace {

struct to_text_case {
    int value;
    int size;
    const char* text;
    int length;
};

TEST(NumberText, UintKeepsLowOrderDigits) {
    const to_text_case cases[] = {
        {0, 2, "0", 1}, {7, 1, "", 0}, {12345, 3, "45", 2}, {65535, 6, "65535", 5}, {9, 3, "9", 1},
    };
    for (const auto& c : cases) {
        char buf[16] = "garbage";
        EXPECT_EQ(console::uint_to_text(buf, static_cast<std::uint16_t>(c.value), c.size), c.length)
            << c.value << " size " << c.size;
        EXPECT_STREQ(buf, c.text) << c.value << " size " << c.size;
    }
}

TEST(NumberText, IntKeepsRoomForSign) {
    const to_text_case cases[] = {
        {123, 4, "23", 2}, {-123, 4, "-3", 2}, {-5, 2, "", 0}, {5, 1, "", 0},
        {-32768, 7, "-2768", 5}, {1989, 6, "1989", 4}, {-7, 3, "-", 1},
    };
    for (const auto& c : cases) {
        char buf[16] = "garbage";
        EXPECT_EQ(console::int_to_text(buf, static_cast<std::int16_t>(c.value), c.size), c.length)
            << c.value << " size " << c.size;
        EXPECT_STREQ(buf, c.text) << c.value << " size " << c.size;
    }
}

TEST(NumberText, TextToIntCountsCharactersUsed) {
    struct {
        const char* text;
        int used;
        int value;
    } cases[] = {{"12AB", 2, 12}, {"-", 1, 0}, {"AB", 0, 0}, {"+7", 2, 7}, {"-42x", 3, -42},
                 {"70000", 5, 4464}};  // 16-bit wrap, no overflow check
    for (const auto& c : cases) {
        std::int16_t v = 99;
        EXPECT_EQ(console::text_to_int(c.text, v), c.used) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(NumberText, SkipBlanksStopsAtFirstOtherCharacter) {
    EXPECT_STREQ(console::skip_blanks(" \t\n\r\v\fX y"), "X y");
    EXPECT_STREQ(console::skip_blanks(""), "");
}

}  // namespace
