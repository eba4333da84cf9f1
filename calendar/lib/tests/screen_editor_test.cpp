/*
 * Runs the screen editor on a headless console and checks what a user would see and what the
 * caller gets back. A test resets the screen and draws its fields, places the cursor, queues keys
 * and then calls the editor, which reads them until one that the request accepts ends the call.
 * The keys are queued before the call, so a queue has to end with such a key. Field text, cursor,
 * beeps and attributes are then compared with the expected ones.
 */
#include "calendar/lib/screen_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"

namespace cal {
namespace {

namespace key = console::key;
using console::testing::key_for_char;

// Class bits in a request say which fields may be edited, and key bits say which keys end the
// call. The result uses the same bits, so this value also means "ended by Esc with a class-1 field
// changed".
constexpr std::uint16_t class1_esc = edit_bit::class1 | edit_bit::esc;

// A label, a column of three like class-1 fields and a class-2 heading field.
struct CalendarEditorTest : ::testing::Test {
    // The order of these three members matters: the session is built from the tree's configuration
    // and the editor from the session's console, and members are constructed in declaration order.
    platform::testing::temp_tree tree;
    console::testing::headless_session s{tree.config()};
    screen_editor ed{s.con()};
    // A descriptor gives row, column, width and attribute. They are not const because put_field
    // may write a replaced attribute back into them.
    field_desc message_line{22, 0, 80, attr_normal};
    field_desc heading{1, 40, 4, attr_class2};
    field_desc label{5, 0, 9, attr_normal};
    field_desc column[3] = {{5, 10, 8, attr_class1}, {6, 10, 8, attr_class1}, {7, 10, 8, attr_class1}};

    // Starts from a reset screen, so one test can draw several times. Column fields without a text
    // are still drawn, as empty ones, which keeps all three rows available to the cursor keys.
    void draw(std::vector<std::string> texts, std::string head = "HEAD") {
        screen_reset(ed, message_line);
        put_field(ed, heading, head);
        put_field(ed, label, "Slots");
        for (int i = 0; i < 3; ++i) put_field(ed, column[i], i < (int)texts.size() ? texts[i] : "");
    }
    // On return row and col hold the cursor position at which the editing ended.
    std::uint16_t edit(std::uint16_t request, int& row, int& col) {
        return edit_screen(ed, request, row, col);
    }
    std::uint16_t edit(std::uint16_t request = class1_esc) {
        int row = 0, col = 0;
        return edit(request, row, col);
    }
    void keys(const std::vector<std::uint16_t>& ks) {
        for (auto k : ks) s.press(k);
    }
};

std::uint16_t ch(char c) { return key_for_char(c); }

// The expected row and col are screen positions, while offset counts from the start of the field:
// offset 2 in column[0] is row 5, column 12.
struct key_case {
    const char* name;
    std::vector<std::string> texts;
    int field, offset;  // the cursor's field in the column and its cell in it
    std::vector<std::uint16_t> keys;
    std::vector<std::string> expect;
    int row, col;  // the cursor when Esc ends the editing
    int beeps;
};

TEST_F(CalendarEditorTest, KeyCases) {
    // The fields cover columns 10 to 17. Eight typed letters leave the cursor at 18, just past the
    // field, where the ninth beeps. In the refused insert the first x beeps because H fills the
    // last cell; Del then drops A and frees that cell, insert mode is still on, and the second x
    // goes in front of B, giving xBCDEFGH with the cursor at 11.
    const key_case cases[] = {
        {"overwrite fills the field and stops after it",
         {}, 0, 0, {ch('A'), ch('B'), ch('C'), ch('D'), ch('E'), ch('F'), ch('G'), ch('H'), ch('I')},
         {"ABCDEFGH", "", ""}, 5, 18, 1},
        {"insert is refused while the last cell is used",
         {"ABCDEFGH"}, 0, 0, {key::ins, ch('x'), key::del, ch('x')}, {"xBCDEFGH", "", ""}, 5, 11, 1},
        {"insert shifts the rest right", {"ABC"}, 0, 1, {key::ins, ch('Z')}, {"AZBC", "", ""}, 5, 12, 0},
        {"backspace on the first cell beeps", {"ABC"}, 0, 0, {key::backspace}, {"ABC", "", ""}, 5, 10, 1},
        {"backspace in overwrite blanks", {"ABC"}, 0, 1, {key::backspace}, {" BC", "", ""}, 5, 10, 0},
        {"backspace in insert removes", {"ABC"}, 0, 2, {key::ins, key::backspace}, {"AC", "", ""}, 5, 11, 0},
        {"del pulls the rest left", {"ABCD"}, 0, 1, {key::del}, {"ACD", "", ""}, 5, 11, 0},
        {"F9 on the first row of the column beeps", {"ONE", "TWO"}, 0, 2, {key::f9}, {"ONE", "TWO", ""}, 5, 12, 1},
        {"F9 copies from above and moves down", {"ONE", "TWO"}, 1, 2, {key::f9}, {"ONE", "ONE", ""}, 7, 12, 0},
        {"F9 twice copies down the column", {"ONE"}, 1, 0, {key::f9, key::f9}, {"ONE", "ONE", "ONE"}, 7, 10, 0},
        {"F10 clears the rest of the field", {"ABCDEFGH", "KEEP"}, 0, 3, {key::f10},
         {"ABC", "KEEP", ""}, 6, 10, 0},
        {"F8 restores the field", {"ABC"}, 0, 0, {ch('X'), ch('Y'), key::f8}, {"ABC", "", ""}, 6, 10, 0},
        {"Tab on the last field wraps to the first", {}, 2, 3, {key::tab}, {"", "", ""}, 5, 10, 0},
        {"Shift-Tab on the first field wraps to the last", {}, 0, 0, {key::shift_tab}, {"", "", ""}, 7, 10, 0},
        {"Home and End", {}, 1, 4, {key::end, key::home}, {"", "", ""}, 5, 10, 0},
        {"Up and Down keep to the column", {}, 1, 4, {key::up, key::down, key::down}, {"", "", ""}, 7, 10, 0},
        {"Left and Right stay inside the field", {}, 0, 0, {key::left, key::right, key::left, key::left},
         {"", "", ""}, 5, 10, 2},
        {"Right stops at the last cell", {}, 0, 7, {key::right}, {"", "", ""}, 5, 17, 1},
        {"Enter goes to the next row's field", {}, 0, 5, {key::enter}, {"", "", ""}, 6, 10, 0},
        {"an unknown key beeps", {"ABC"}, 0, 0, {key::ctrl_c}, {"ABC", "", ""}, 5, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draw(c.texts);
        set_edit_cursor(ed, column[c.field], c.offset);
        // The session's beep count runs on through the cases, so only the difference belongs to
        // this one.
        int beeps_before = s.beeps();
        keys(c.keys);
        s.press(key::esc);
        // Starting from -1, a position the screen does not have, shows that the editor really sets
        // both.
        int row = -1, col = -1;
        std::uint16_t result = edit(class1_esc, row, col);
        // The mask leaves out the class bits, which depend on whether the case changed a field.
        EXPECT_EQ(result & 0x0FFF, edit_bit::esc);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(field_text_trimmed(ed, column[i]), c.expect[i]) << i;
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(s.beeps() - beeps_before, c.beeps);
        EXPECT_EQ(s.row(5).substr(10, 8), field_text(ed, column[0]));  // the display agrees
    }
}

TEST_F(CalendarEditorTest, TypingOutsideAFieldAndClassesNotRequested) {
    draw({"ABC"});
    set_edit_cursor(ed, label, 0);
    keys({ch('Z'), key::f9, key::del, key::backspace, key::f10});
    s.press(key::esc);
    edit();
    // One beep for each of the five refused keys and none for Esc. The label and the field beside
    // it stay as drawn.
    EXPECT_EQ(s.beeps(), 5);
    EXPECT_EQ(s.row_trimmed(5), "Slots     ABC");
    // Class 2 is not editable under a class-1 request: Shift-Tab from the first field skips it.
    set_edit_cursor(ed, column[0], 0);
    keys({key::shift_tab, key::esc});
    int row = 0, col = 0;
    edit(class1_esc, row, col);
    EXPECT_EQ(row, 7);
    // With both classes the heading is the first field.
    keys({key::home, key::esc});
    edit(edit_bit::class1 | edit_bit::class2 | edit_bit::esc, row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 40);
}

// The request has no class bits, so none of the drawn fields is editable and the six cursor keys
// each beep without moving to a field.
TEST_F(CalendarEditorTest, NoEditableFieldRefusesMoves) {
    draw({});
    keys({key::tab, key::shift_tab, key::home, key::end, key::up, key::down, key::esc});
    EXPECT_EQ(edit(edit_bit::esc), edit_bit::esc);
    EXPECT_EQ(s.beeps(), 6);
}

TEST_F(CalendarEditorTest, ResultNamesTheChangedClasses) {
    draw({"ABC"});
    set_edit_cursor(ed, heading, 0);
    keys({ch('X'), key::f6});
    // Both classes were requested, but only the heading was changed, so class 1 is not reported.
    EXPECT_EQ(edit(edit_bit::class1 | edit_bit::class2 | edit_bit::f6), edit_bit::f6 | edit_bit::class2);

    draw({"ABC"});
    set_edit_cursor(ed, column[0], 0);
    // Inserting Q gives QABC, and Left and Del take it out again. The text is ABC as before, so no
    // change is reported although keys altered the field on the way.
    keys({key::ins, ch('Q'), key::left, key::del, key::f6});
    EXPECT_EQ(edit(edit_bit::class1 | edit_bit::f6), edit_bit::f6);

    // A key the request does not allow leaves the editor running; the result is never 0.
    keys({key::f3, key::pgdn, key::f1});
    EXPECT_EQ(edit(edit_bit::class1 | edit_bit::f1), edit_bit::f1);
    // No class bits in the request: no change report.
    draw({"ABC"});
    set_edit_cursor(ed, column[0], 0);
    keys({ch('Z'), key::f1});
    EXPECT_EQ(edit(edit_bit::class1 | edit_bit::f1), edit_bit::f1 | edit_bit::class1);
    // The field still holds the typed Z, yet without class bits in the request the result is the
    // bare key.
    keys({key::f1});
    EXPECT_EQ(edit(edit_bit::f1), edit_bit::f1);
}

TEST_F(CalendarEditorTest, SavedDrawingLastsAcrossCallsUntilF7) {
    draw({"ONE", "TWO", "SIX"}, "HEAD");
    set_edit_cursor(ed, column[0], 0);
    // X turns ONE into XNE, Tab moves to TWO, and F10 clears it from its first cell.
    keys({ch('X'), key::tab, key::f10, key::esc});
    EXPECT_EQ(edit(), class1_esc);
    // The program redraws a field and shows a message between calls.
    put_field(ed, column[2], "NEW");
    field_desc message{22, 0, 80, attr_blink};
    put_field(ed, message, "out of sequence");
    EXPECT_EQ(s.row_trimmed(22), "out of sequence");
    // F7 goes back to the texts of the original drawing. SIX returns in place of NEW, so neither
    // put_field nor the second call renewed the saved copy. With the old texts back, the result
    // carries no class bit.
    keys({key::f7, key::esc});
    EXPECT_EQ(edit(), edit_bit::esc);
    EXPECT_EQ(s.row_trimmed(22), "");  // the message line goes with the first key
    EXPECT_EQ(field_text_trimmed(ed, column[0]), "ONE");
    EXPECT_EQ(field_text_trimmed(ed, column[1]), "TWO");
    EXPECT_EQ(field_text_trimmed(ed, column[2]), "SIX");
    EXPECT_EQ(s.row_trimmed(7), "          SIX");
}

TEST_F(CalendarEditorTest, F4BlanksTheScreen) {
    draw({"ABC"});
    keys({key::f4});
    EXPECT_EQ(edit(class1_esc | edit_bit::f4), edit_bit::f4);
    EXPECT_EQ(s.screen_text(), std::string(24, '\n'));
    // This cell belonged to a class-1 field, so its attribute is cleared along with its text.
    EXPECT_EQ(s.attr(5, 10), 0x07);
}

TEST_F(CalendarEditorTest, ColourReplacementKeptInTheDescriptor) {
    field_desc plain{3, 0, 4, attr_normal}, blink{4, 0, 4, attr_blink}, field{5, 0, 4, attr_class1};
    screen_reset(ed, message_line);
    EXPECT_EQ(s.attr(0, 0), 0x07);
    put_field(ed, plain, "ab");
    put_field(ed, blink, "cd");
    put_field(ed, field, "ef");
    // On a colour screen put_field replaces the normal and blink attributes in the caller's own
    // descriptor. A class attribute stays, because it marks the field as editable, and only the
    // cells get the display colour.
    EXPECT_EQ(plain.attr, 0x001F);
    EXPECT_EQ(blink.attr, 0x009F);
    EXPECT_EQ(field.attr, attr_class1);
    EXPECT_EQ(s.attr(3, 3), 0x1F);
    EXPECT_EQ(s.attr(4, 0), 0x9F);
    EXPECT_EQ(s.attr(5, 0), 0x70);
    EXPECT_EQ(field_text(ed, plain), "ab  ");
}

// The counterpart of the colour test: here neither the descriptor nor the drawn cell gets a
// replacement colour.
TEST(CalendarEditorMono, KeepsPlainAttributes) {
    platform::testing::temp_tree tree;
    console::testing::headless_session s{tree.config(), 7};
    s.con().scr_init(0x17);
    screen_editor ed{s.con()};
    field_desc plain{3, 0, 4, attr_normal};
    screen_reset(ed, plain);
    put_field(ed, plain, "ab");
    EXPECT_EQ(plain.attr, attr_normal);
    EXPECT_EQ(s.attr(3, 0), 0x07);
}

TEST_F(CalendarEditorTest, AskYesNo) {
    draw({});
    field_desc question{22, 0, 20, attr_bright};
    // The q and the blank are passed over, and the small y is taken as yes. The question's line is
    // blank again after the answer.
    s.type("q y");
    EXPECT_EQ(ask_yes_no(ed, question, "Record? Y/N"), 1);
    EXPECT_EQ(s.row_trimmed(22), "");
    s.type("N");
    EXPECT_EQ(ask_yes_no(ed, question, "Record? Y/N"), 0);
}

}  // namespace
}  // namespace cal
