#include "platform/screen/key_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {
namespace {

using words = std::vector<std::uint16_t>;

std::string printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "\\E";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

words drain(key_decoder& d) {
    words out;
    while (auto k = d.next()) out.push_back(*k);
    return out;
}

struct key_case {
    std::string bytes;
    words expected;
};

// Complete input: every key is known as soon as its last byte arrives, whether the bytes come
// in one read or one at a time.
const std::vector<key_case> complete_cases = {
    // F1-F10, in every form terminals send
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    // Esc and a digit: F1-F10
    {"\x1b" "1\x1b" "2\x1b" "3\x1b" "4\x1b" "5", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"\x1b" "6\x1b" "7\x1b" "8\x1b" "9\x1b" "0", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    // cursor block, both cursor modes
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1b[1~\x1b[H\x1bOH\x1b[7~", {0x4700, 0x4700, 0x4700, 0x4700}},
    {"\x1b[4~\x1b[F\x1bOF\x1b[8~", {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
    {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
    // editing keys
    {"\x1b[Z\t", {0x0F00, 0x0F09}},
    {std::string("\x7f\x08\r\n", 4), {0x0E08, 0x0E08, 0x1C0D, 0x1C0D}},
    {"\x1b\x1b", {0x011B}},
    // Ctrl-letters keep their letter's scan code
    {"\x03\x01\x1a\x11", {0x2E03, 0x1E01, 0x2C1A, 0x1011}},
    {std::string("\0", 1), {0x0300}},
    // typed characters, US layout
    {"aA1! zZ~`", {0x1E61, 0x1E41, 0x0231, 0x0221, 0x3920, 0x2C7A, 0x2C5A, 0x297E, 0x2960}},
    {"[]{};:'\",./<>?\\|-=_+", {0x1A5B, 0x1B5D, 0x1A7B, 0x1B7D, 0x273B, 0x273A, 0x2827, 0x2822,
                               0x332C, 0x342E, 0x352F, 0x333C, 0x343E, 0x353F, 0x2B5C, 0x2B7C,
                               0x0C2D, 0x0D3D, 0x0C5F, 0x0D2B}},
    // Alt-letter as Esc and the letter
    {"\x1bx\x1b" "A", {0x2D00, 0x1E00}},
    // UTF-8 to code page 437, scan code 0; characters it lacks are dropped
    {"\xc3\xa9\xc3\x87\xe2\x95\x90\xc2\xbd", {0x0082, 0x0080, 0x00CD, 0x00AB}},
    {"\xe2\x82\xac" "a\xf0\x9f\x98\x80" "b", {0x1E61, 0x3062}},
    {"\xe2\x98\xba", {0x0001}},
    // broken UTF-8: stray continuation, invalid lead, overlong, surrogate
    {"\x80\xff" "a\xc0\xaf\xe0\x80\xaf\xed\xa0\x80" "b", {0x1E61, 0x3062}},
    // Shift, Ctrl and Alt with the function keys (Alt before Ctrl before Shift, as the BIOS)
    {"\x1b[1;2P\x1b[1;5Q\x1b[1;3S\x1b[15;2~\x1b[21;5~\x1b[21;3~\x1b[17;7~\x1b[1;6R",
     {0x5400, 0x5F00, 0x6B00, 0x5800, 0x6700, 0x7100, 0x6D00, 0x6000}},
    // Ctrl with the cursor keys; Shift leaves them plain; rxvt's own forms
    {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~\x1b[1;5A\x1b[1;5B\x1b[2;5~\x1b[3;5~",
     {0x7300, 0x7400, 0x7500, 0x7600, 0x7700, 0x8400, 0x8D00, 0x9100, 0x9200, 0x9300}},
    {"\x1b[1;2A\x1b[6;2~\x1bOa\x1bOd\x1b[d", {0x4800, 0x5100, 0x8D00, 0x7300, 0x4B00}},
    // the Linux console's Shift-F1 to Shift-F8
    {"\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     {0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00}},
    // sequences we do not use are swallowed whole, not typed: Alt with a cursor key, F11, F12,
    // a terminal's report, a modifier beyond the range, a stray SS3 letter
    {"\x1b[1;3A" "a\x1b[24~\x1b[23~\x1b[?1;2c\x1b[1;99P\x1b[1;5x\x1bOx" "b", {0x1E61, 0x3062}},
};

TEST(KeyDecoder, CompleteInputGivesItsKeysAtOnce) {
    for (const auto& c : complete_cases) {
        key_decoder whole;
        whole.feed(c.bytes);
        EXPECT_EQ(drain(whole), c.expected) << printable(c.bytes) << " in one read";
        EXPECT_FALSE(whole.partial()) << printable(c.bytes);

        key_decoder split;
        words got;
        for (char b : c.bytes) {
            split.feed(std::string_view(&b, 1));
            for (auto k : drain(split)) got.push_back(k);
        }
        EXPECT_EQ(got, c.expected) << printable(c.bytes) << " byte by byte";
    }
}

// Input that stops where a sequence could go on waits for the pause, then counts as typed.
const std::vector<key_case> cut_short_cases = {
    {"\x1b", {0x011B}},
    {"a\x1b", {0x1E61, 0x011B}},
    {"\x1b[", {0x011B, 0x1A5B}},
    {"\x1bO", {0x011B, 0x184F}},
    {"\x1b[1", {0x011B, 0x1A5B, 0x0231}},
    {"\x1b[[", {0x011B, 0x1A5B, 0x1A5B}},
    {"\xc3", {}},
    {"\xe2\x95", {}},
};

TEST(KeyDecoder, CutShortInputWaitsForThePause) {
    for (const auto& c : cut_short_cases) {
        key_decoder d;
        d.feed(c.bytes);
        words before = drain(d);
        ASSERT_TRUE(d.partial()) << printable(c.bytes);
        d.expire();
        words after = drain(d);
        EXPECT_FALSE(d.partial()) << printable(c.bytes);
        before.insert(before.end(), after.begin(), after.end());
        EXPECT_EQ(before, c.expected) << printable(c.bytes);
    }
}

TEST(KeyDecoder, LoneEscIsHeldUntilThePauseAndTheNextByteDecidesWithoutIt) {
    key_decoder d;
    d.feed("\x1b");
    EXPECT_FALSE(d.has_key());
    d.feed("[");
    EXPECT_FALSE(d.has_key());
    d.feed("B");
    EXPECT_EQ(drain(d), words{0x5000});

    d.feed("\x1b");
    d.expire();
    d.feed("1");  // after the pause a digit is just a digit
    EXPECT_EQ(drain(d), (words{0x011B, 0x0231}));
}

TEST(KeyDecoder, AsciiWordsAndEscapeDelay) {
    EXPECT_EQ(key_word_for_ascii(' '), 0x3920);
    EXPECT_EQ(key_word_for_ascii('\r'), 0x1C0D);
    EXPECT_EQ(key_word_for_ascii(0x1B), 0x011B);
    EXPECT_EQ(key_word_for_ascii(0x82), 0);
    for (int c = 0x20; c < 0x7F; ++c) {
        std::uint16_t w = key_word_for_ascii(static_cast<std::uint8_t>(c));
        EXPECT_EQ(w & 0xFF, c);
        EXPECT_NE(w >> 8, 0) << "no scan code for " << static_cast<char>(c);
    }

    EXPECT_EQ(escape_delay_ms(nullptr), 25);
    EXPECT_EQ(escape_delay_ms("100"), 100);
    EXPECT_EQ(escape_delay_ms("0"), 0);
    for (const char* bad : {"", "abc", "-5", "10ms", "99999999999"})
        EXPECT_EQ(escape_delay_ms(bad), 25) << bad;
}

}  // namespace
}  // namespace platform
