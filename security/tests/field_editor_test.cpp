/*
 * Drives the one-line field editor with queued keystrokes and compares the bytes it leaves, the
 * cursor, the beeps and the state that tells the caller where to go next. The fixture's edit()
 * prepares a buffer, queues the keys and runs the editor at a fixed screen position. The tests
 * reuse one session within a test, so the beep count and the mask flag carry over from one edit to
 * the next. A key list has to end with a key that leaves the field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/field_editor.h"

namespace security {
namespace {

namespace k = console::key;

class FieldEditor : public ::testing::Test {
protected:
    // The members are built in the order they are declared below: the session needs the tree's
    // configuration, and p_ needs the session's console and files. Changing that order would use
    // members before they exist.
    FieldEditor() : s_(tree_.config()), p_(s_.con(), s_.files()) {}

    // Edits width bytes starting as initial (NUL-padded) at row 23, column 5, with a guard byte
    // behind the field that must survive.
    std::string edit(std::string_view initial, int width, const std::vector<std::uint16_t>& keys) {
        // The buffer gets one byte more than the field; the span handed to the editor leaves it
        // out, so a changed 55h means a write past the end.
        buf_.assign(static_cast<std::size_t>(width) + 1, 0);
        buf_.back() = 0x55;
        for (std::size_t i = 0; i < initial.size(); ++i) buf_[i] = static_cast<std::uint8_t>(initial[i]);
        // The keys are queued before the editor starts, because edit_field returns only once it
        // has read a leaving key.
        for (auto key : keys) s_.press(key);
        p_.con.cur_attr = console::attr_title;
        p_.con.goto_rc(23, 5);
        edit_field(p_, std::span(buf_).first(static_cast<std::size_t>(width)));
        EXPECT_EQ(buf_.back(), 0x55) << "wrote past the field";
        return std::string(buf_.begin(), buf_.end() - 1);
    }
    // The field starts at column 5, so the result is the cursor's offset in the field. A full
    // field of width 2 gives 2, one behind its last byte.
    int cursor() const { return p_.con.cur_col - 5; }

    platform::testing::temp_tree tree_;
    console::testing::headless_session s_;
    vnsecu p_;
    std::vector<std::uint8_t> buf_;
};

// Pads with NULs to the field width, since the editor tells unused bytes (NUL) from typed blanks.
// A longer string would be cut.
std::string z(std::string s, std::size_t width) {
    s.resize(width, '\0');
    return s;
}

std::vector<std::uint16_t> chars(std::string_view text) {
    std::vector<std::uint16_t> keys;
    for (char c : text) keys.push_back(console::testing::key_for_char(c));
    return keys;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// NUL marks the end of the entry, while a blank counts as content. Del at 0 turns ABC in a field
// of 8 into B, C, five NULs and a blank in byte 7; End still stops at 2, at the first NUL. Ins
// needs room at the end: a last byte of blank or NUL may be pushed out, a letter may not.
TEST_F(FieldEditor, KeyCases) {
    struct key_case {
        const char* name;
        std::string initial;
        int width;
        std::vector<std::uint16_t> keys;
        std::string result;
        int cursor;
        int beeps;
    };
    const key_case cases[] = {
        {"letters go upper case, NULs stay", "", 8, chars("abc") + std::vector{k::enter},
         z("ABC", 8), 3, 0},
        {"Del at 0 shifts left and blanks the last byte; End goes after C", "ABC", 8,
         {k::del, k::end, k::enter}, z("BC", 7) + " ", 2, 0},
        {"Ins in a field ending in a letter does nothing", "ABCDEFGH", 8,
         {k::right, k::ins, k::enter}, "ABCDEFGH", 1, 0},
        {"Ins opens a blank and drops the last byte", "ABCDEFG ", 8, {k::right, k::ins, k::enter},
         "A BCDEFG", 1, 0},
        {"Ins in a NUL-ended field", "ABC", 8, {k::ins, k::enter}, z(" ABC", 8), 0, 0},
        {"Right stops at the first NUL", "AB", 8, {k::right, k::right, k::right, k::right, k::enter},
         z("AB", 8), 2, 0},
        {"Left at 0 stays without a beep", "AB", 8, {k::left, k::enter}, z("AB", 8), 0, 0},
        {"Backspace at 0 beeps", "AB", 8, {k::backspace, k::enter}, z("AB", 8), 0, 1},
        {"Backspace deletes before the cursor", "ABC", 8, {k::end, k::backspace, k::enter},
         z("AB", 7) + " ", 2, 0},
        {"Home then a character overwrites", "AB", 8, chars("x") + std::vector{k::home} + chars("y") +
         std::vector{k::enter}, z("YB", 8), 1, 0},
        {"characters above 9Ah are refused", "", 4, {0x00E1, 0x009A, k::enter}, z("\x9A", 4), 1, 1},
        {"a full field beeps", "", 2, chars("abc") + std::vector{k::enter}, "AB", 2, 1},
        {"control characters beep", "", 4, {k::esc, k::ctrl_c, k::enter}, z("", 4), 0, 2},
        {"End on an empty field goes to 1", "", 4, {k::end, k::enter}, z("", 4), 1, 0},
        {"Del behind the last byte leaves the field as shown", "ABC", 3, {k::end, k::del, k::enter},
         "ABC", 3, 0},
        {"Ins behind the last byte does nothing", "AB ", 3,
         {k::right, k::right, k::right, k::ins, k::enter}, "AB ", 3, 0},
    };
    for (const auto& c : cases) {
        // The session counts beeps over all the cases, so only the difference belongs to this one.
        int beeps_before = s_.beeps();
        EXPECT_EQ(edit(c.initial, c.width, c.keys), c.result) << c.name;
        EXPECT_EQ(cursor(), c.cursor) << c.name;
        EXPECT_EQ(s_.beeps() - beeps_before, c.beeps) << c.name;
        EXPECT_EQ(p_.state, 0) << c.name;
    }
}

// State 0 moves on to the next field, -1 to the previous one, 2 quits and 3 goes back. The typed x
// is in the buffer in every case, so even F4 and F5 keep what was entered; a caller that wants to
// drop it must do so itself.
TEST_F(FieldEditor, LeavingKeysSetTheState) {
    struct {
        std::uint16_t key;
        int state;
    } cases[] = {{k::enter, 0}, {k::tab, 0},    {k::down, 0}, {k::up, -1},
                 {k::shift_tab, -1}, {k::f4, 2}, {k::f5, 3}};
    for (auto c : cases) {
        EXPECT_EQ(edit("AB", 4, chars("x") + std::vector{c.key}), z("XB", 4));
        EXPECT_EQ(p_.state, c.state) << std::hex << c.key;
    }
}

TEST_F(FieldEditor, ShowsTheBufferWithBlanksAndDotsAndTheEntryLegend) {
    // The two NULs between A and B appear as blanks. The fifth character compared lies just behind
    // the field.
    edit(z("A", 3) + "B", 4, {k::enter});
    EXPECT_EQ(s_.row(23).substr(5, 5), "A  B ");
    EXPECT_EQ(s_.attr(23, 6), console::attr_title);
    EXPECT_EQ(s_.row_trimmed(24), std::string(16, ' ') + "F3=HELP F4=QUIT F5=BACK");

    // Typed with the mask flag every character shows as '.', a blank too; a redraw of the field
    // shows the blanks as blanks.
    p_.mask_flag = true;
    // Capitals are stored although dots are shown. Ins then redraws the field from the buffer, so
    // the blank it opens and the typed blank both turn into blanks on screen.
    EXPECT_EQ(edit("", 8, chars("ab c") + std::vector{k::enter}), z("AB C", 8));
    EXPECT_EQ(s_.row(23).substr(5, 9), "....     ");
    EXPECT_EQ(edit("", 8, chars("ab c") + std::vector{k::home, k::ins, k::enter}), z(" AB C", 8));
    EXPECT_EQ(s_.row(23).substr(5, 9), " .. .    ");
}

}  // namespace
}  // namespace security
