/*
 * Checks how the text of an entry field becomes a byte value and how a byte value becomes text
 * again. The take functions report whether the field was empty, invalid or taken, and the byte
 * passed in is both the old value and the result. An empty or invalid entry must leave it as it
 * was, so each case starts from a known value and compares it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "security/field_editor.h"

namespace security {
namespace {

// Builds the NUL-padded buffer an entry field would hold; text beyond the width is cut.
std::vector<std::uint8_t> text(std::string_view s, std::size_t width = 16) {
    std::vector<std::uint8_t> b(width, 0);
    for (std::size_t i = 0; i < s.size() && i < width; ++i) b[i] = static_cast<std::uint8_t>(s[i]);
    return b;
}

// Reading stops at the first character that is not a digit, so 12AB gives 12. A leading blank is
// refused, yet a lone minus sign counts as 0. The largest value is 255, because the result is one
// byte.
TEST(NumericField, TakeRules) {
    struct {
        std::string entry;
        std::uint8_t before;
        take_result result;
        std::uint8_t after;
    } cases[] = {
        {"", 42, take_result::empty, 42},     {"0", 42, take_result::taken, 0},
        {"255", 0, take_result::taken, 255},  {"12AB", 0, take_result::taken, 12},
        {"7  ", 0, take_result::taken, 7},    {"+5", 0, take_result::taken, 5},
        {"256", 9, take_result::invalid, 9},  {"-1", 9, take_result::invalid, 9},
        {"X", 9, take_result::invalid, 9},    {" 5", 9, take_result::invalid, 9},
        {"-", 9, take_result::taken, 0},
    };
    for (const auto& c : cases) {
        std::uint8_t v = c.before;
        auto t = text(c.entry);
        EXPECT_EQ(numeric_take(t, v), c.result) << c.entry;
        EXPECT_EQ(v, c.after) << c.entry;
    }
    EXPECT_EQ(numeric_text(7), "7");
    EXPECT_EQ(numeric_text(7, true), "7  ");
}

// Group n is bit n-1: 1,2,8 gives 1 + 2 + 128 = 83h. Digits need a separator: 12 sets group 2
// alone. A 9, or a 0 in front, is taken as no groups and clears the old mask.
TEST(GroupField, ShowAndTakeRules) {
    EXPECT_EQ(group_text(0x05), "1,3 ");
    EXPECT_EQ(group_text(0), "");
    EXPECT_EQ(group_text(0xFF), "1,2,3,4,5,6,7,8 ");

    struct {
        std::string entry;
        std::uint8_t before;
        take_result result;
        std::uint8_t after;
    } cases[] = {
        {"", 0x42, take_result::empty, 0x42}, {"1,2,8", 0, take_result::taken, 0x83},
        {"1 3", 0, take_result::taken, 0x05}, {"12", 0, take_result::taken, 0x02},
        {"9", 0x42, take_result::taken, 0},   {"0,1,2", 0x42, take_result::taken, 0},
        {"1,3 ", 0, take_result::taken, 0x05}, {"x5y", 0, take_result::taken, 0x10},
    };
    for (const auto& c : cases) {
        std::uint8_t m = c.before;
        auto t = text(c.entry, 15);
        EXPECT_EQ(group_take(t, m), c.result) << c.entry;
        EXPECT_EQ(m, c.after) << c.entry;
    }
}

}  // namespace
}  // namespace security
