// The spool parameter form and the device screen: layout, cursor rules, editing, the text in
// ASCII and HEX, and the one request each sends.
#include "spool/tests/screen_fixture.h"

namespace spool::testing {
namespace {

// Every test here runs at each of spool_clocks.
struct Form : spool_screens_at {
    // A second device, LPT2 at SERVER2.
    void two_devices() {
        velna.nodes = {"SERVER1", "SERVER2"};
        velna.mounted["SERVER2"] = {{'2', '1'}};
        velna.answering["SERVER2"] = 0x0004;
    }
    std::vector<std::uint8_t> only_request() {
        auto r = requests();
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? std::vector<std::uint8_t>(100) : r[0];
    }
};
INSTANTIATE_TEST_SUITE_P(Clocks, Form, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(Form, LayoutAndDefaults) {
    press({k::f1});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Print Spool Initiate Function"));
    EXPECT_EQ(row_trimmed(6), "     Device     LPT1");
    EXPECT_EQ(row_trimmed(8),
              "     File Name                           Queue 2   (1=Top, 2=Normal, 3=Not qued)");
    EXPECT_EQ(row_trimmed(10),
              "     Notice     4 (0=None, 1=Start of print, 2=1 & Requires response,");
    EXPECT_EQ(row_trimmed(11), "                   4=Print completion, 5=1&4, 6=2&4)");
    EXPECT_EQ(row_trimmed(12),
              "     Days       00(00=Keep until next spooled file, 99=Keep forever)");
    EXPECT_EQ(row_trimmed(14), "     Page       N (Enter 'Y' to print ID page)");
    EXPECT_EQ(row_trimmed(15), "     Form Feed  Y (Enter 'N' for no form feed at end of print)");
    EXPECT_EQ(row_trimmed(16), "     Test Print 0000 bytes");
    EXPECT_EQ(row_trimmed(18), "     Text");
    for (int c = 16; c < 80; ++c) EXPECT_EQ(attr(18, c), 0x74) << c;
    for (int c = 16; c < 30; ++c) EXPECT_EQ(attr(8, c), 0x74) << c;
    EXPECT_EQ(attr(8, 47), 0x74);
    EXPECT_EQ(attr(6, 16), 0x74);
    EXPECT_EQ(row_trimmed(21), centred("Please Enter Option"));
    EXPECT_EQ(row_trimmed(24), "           F3=HELP F4=QUIT F5=BACK F6=DONE      F7=HEX");
    // One device: the cursor never rests on the chooser.
    EXPECT_EQ(cursor_row(), 8);
    EXPECT_EQ(cursor_col(), 16);
    EXPECT_TRUE(cursor_visible());
}

TEST_P(Form, TemplateTitle) {
    press({k::f10});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Set VOVA Initiate Template"));
}

struct cursor_case {
    const char* what;
    bool two_devices;
    std::vector<std::uint16_t> keys;  // after F1
    int row, col, beeps;
};

TEST_P(Form, CursorRules) {
    const cursor_case cases[] = {
        {"start with two devices: on the selected device", true, {}, 6, 16, 0},
        {"Up from the file name with one device: the text's last row", false, {k::up}, 18, 16, 0},
        {"Up from the file name with two devices: the chooser", true, {k::down, k::up}, 6, 16, 0},
        {"Up from the chooser in HEX mode: row 19", true, {k::f7, k::up}, 19, 16, 0},
        {"Down from the chooser: file name", true, {k::down}, 8, 16, 0},
        {"Down through every field in ASCII mode and round", false,
         std::vector<std::uint16_t>(7, k::down), 8, 16, 0},
        {"Down, rows 14 and 15 one row at a time", false, std::vector<std::uint16_t>(5, k::down),
         16, 16, 0},
        {"Down in HEX: 18 to 19 in the same column",
         false,
         {k::up, k::f7, k::right, k::right, k::down},
         19,
         18,
         0},
        {"Up from 19 keeps the column",
         false,
         {k::f7, k::up, k::right, k::right, k::up},
         18,
         18,
         0},
        {"Enter in the name jumps to the queue", false, {key_for_char('a'), k::enter}, 8, 47, 0},
        {"Enter on the queue: notice", false, {k::enter, k::enter}, 10, 16, 0},
        {"14 characters: on the queue", false, {}, 8, 47, 0},
        {"Right along the name to 29, then the queue, then a beep", false,
         std::vector<std::uint16_t>(15, k::right), 8, 47, 1},
        {"Left from the queue: column 29", false, {k::enter, k::left}, 8, 29, 0},
        {"Left at 16 beeps", false, {k::left}, 8, 16, 1},
        {"Days: Right once, then a beep", false, {k::down, k::down, k::right, k::right}, 12, 17, 1},
        {"Test count: Right to 19, then a beep",
         false,
         {k::up, k::up, k::right, k::right, k::right, k::right},
         16,
         19,
         1},
        {"Page row: Right beeps", false, {k::down, k::down, k::down, k::right}, 14, 16, 1},
        {"ASCII text: Right at 79 beeps", false, std::vector<std::uint16_t>{k::up, k::left}, 18, 16,
         1},
        {"HEX row 19: Left at 16 goes to 18, 79", false, {k::f7, k::up, k::left}, 18, 79, 0},
        {"A character on the notice: the days", false, {k::down, key_for_char('0')}, 12, 16, 0},
        {"Y on the page, y on the form feed: the test count",
         false,
         {k::down, k::down, k::down, key_for_char('y'), key_for_char('n')},
         16,
         16,
         0},
        {"Two day digits: the page",
         false,
         {k::down, k::down, key_for_char('1'), key_for_char('2')},
         14,
         16,
         0},
        {"Four test digits: the text",
         false,
         {k::up, k::up, key_for_char('1'), key_for_char('2'), key_for_char('3'), key_for_char('4')},
         18,
         16,
         0},
        {"Text in HEX from row 18 column 79 to row 19",
         false,
         {k::up, k::f7, k::down, k::left, key_for_char('f')},
         19,
         16,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        if (c.two_devices)
            two_devices();
        else
            velna.mount_lpt1_at_server1();
        press({k::f1});
        if (std::string_view(c.what).starts_with("14 characters")) type("ABCDEFGHIJKLMN");
        for (auto key : c.keys) display().push_key(key);
        run_until_keys_end();
        EXPECT_EQ(cursor_row(), c.row);
        EXPECT_EQ(cursor_col(), c.col);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

TEST_P(Form, RefusedCharactersBeepAndKeepTheValue) {
    press({k::f1, k::down, key_for_char('3'), k::up, k::enter, key_for_char('7'), k::down, k::down,
           k::down, key_for_char('x'), k::down, key_for_char('4')});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 4);
    EXPECT_EQ(row(10)[16], '4');
    EXPECT_EQ(row(8)[47], '2');
    EXPECT_EQ(row(14)[16], 'N');
    EXPECT_EQ(row(15)[16], 'Y');
}

TEST_P(Form, TwoDevicesRightAndLeftChooseAndTheRequestGoesToTheChosen) {
    two_devices();
    press({k::f1, k::right});
    run_until_keys_end();
    EXPECT_EQ(attr(6, 22), 0x74);
    EXPECT_EQ(attr(6, 16), 0x17);
    EXPECT_EQ(cursor_col(), 22);
    restart();
    two_devices();
    press({k::f1, k::left, k::left, k::left, k::f6});  // wraps: 2, 1, 2
    run_until_keys_end();
    EXPECT_EQ(only_request()[15], 2);
}

struct edit_case {
    const char* what;
    std::vector<std::uint16_t> keys;  // after F1, with one device: the cursor on the file name
    int row, col, width;              // the field
    const char* shown;
    int cursor_col, beeps;
};

TEST_P(Form, BackspaceAndDelInEachField) {
    auto t = [](std::string_view text) {
        std::vector<std::uint16_t> keys;
        for (char c : text) keys.push_back(key_for_char(c));
        return keys;
    };
    auto cat = [](std::initializer_list<std::vector<std::uint16_t>> parts) {
        std::vector<std::uint16_t> keys;
        for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
        return keys;
    };
    const edit_case cases[] = {
        {"name: Backspace, then Del at column 16",
         cat({t("ABCD"), {k::backspace, k::left, k::left, k::left, k::del}}), 8, 16, 14,
         "BC            ", 16, 0},
        {"name: Backspace at 16 beeps", {k::backspace}, 8, 16, 14, "              ", 16, 1},
        {"name: Del at the queue beeps", {k::enter, k::del}, 8, 47, 1, "2", 47, 1},
        {"days: Backspace at 17",
         cat({{k::down, k::down}, t("12"), {k::up, k::right, k::backspace}}), 12, 16, 2, "20", 16,
         0},
        {"days: Backspace at 16 beeps", {k::down, k::down, k::backspace}, 12, 16, 2, "00", 16, 1},
        {"days: Del at 16 twice", cat({{k::down, k::down}, t("12"), {k::up, k::del, k::del}}), 12,
         16, 2, "00", 16, 0},
        {"days: Del at 17", cat({{k::down, k::down}, t("12"), {k::up, k::right, k::del}}), 12, 16,
         2, "10", 17, 0},
        {"count: Backspace and Del",
         cat({{k::up, k::up}, t("123"), {k::left, k::left, k::backspace, k::del}}), 16, 16, 4,
         "3000", 16, 0},
        {"count: Backspace at 16 beeps", {k::up, k::up, k::backspace}, 16, 16, 4, "0000", 16, 1},
        {"page: Del beeps", {k::down, k::down, k::down, k::del}, 14, 16, 1, "N", 16, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        press({k::f1});
        for (auto key : c.keys) display().push_key(key);
        run_until_keys_end();
        EXPECT_EQ(
            row(c.row).substr(static_cast<std::size_t>(c.col), static_cast<std::size_t>(c.width)),
            c.shown);
        EXPECT_EQ(cursor_col(), c.cursor_col);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

TEST_P(Form, HexBackspaceAtTheStartOfRow19TakesTheLastDigitOfRow18) {
    press({k::f1, k::f7, k::up});
    type("ab");
    press({k::left, k::left, k::backspace});
    run_until_keys_end();
    EXPECT_EQ(ch(18, 79), 'A');
    EXPECT_EQ(ch(19, 16), 'B');
    EXPECT_EQ(ch(19, 79), '0');
    EXPECT_EQ(cursor_row(), 18);
    EXPECT_EQ(cursor_col(), 79);
}

TEST_P(Form, ASCIITextBackspaceShiftsOnlyUpToTheFirstZeroByte) {
    press({k::f1, k::up});
    type("ABC");
    press({k::right, k::right});
    type("XY");        // A B C 0 0 X Y
    press({k::home});  // a byte 0, stored at column 21
    press({k::left, k::left, k::left, k::left, k::left, k::left, k::left, k::del});  // on B
    run_until_keys_end();
    EXPECT_EQ(row(18).substr(16, 8), "AC   XY ");
    restart();
    press({k::f1, k::up});
    type("ABC");
    press({k::backspace, k::backspace, k::f7});
    run_until_keys_end();
    EXPECT_EQ(row(18).substr(16, 8), "41000000");
}

TEST_P(Form, SwitchingToHexKeepsTheCursorOnItsByte) {
    press({k::f1, k::up});
    for (int i = 0; i < 34; ++i) press({k::right});
    press({k::f7});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(24).substr(48), "F7=ASCI");
    EXPECT_EQ(cursor_row(), 19);
    EXPECT_EQ(cursor_col(), 20);
    restart();
    press({k::f1, k::up});
    for (int i = 0; i < 34; ++i) press({k::right});
    press({k::f7, k::right, k::f7});  // digit 69 is byte 34 still
    run_until_keys_end();
    EXPECT_EQ(cursor_row(), 18);
    EXPECT_EQ(cursor_col(), 50);
    EXPECT_EQ(row_trimmed(24).substr(48), "F7=HEX");
}

TEST_P(Form, HexDigitsAreStoredAsTypedAndShownLowerCaseOnceRedrawnFromTheBytes) {
    press({k::f1, k::up, k::f7});
    type("1b");
    run_until_keys_end();
    EXPECT_EQ(row(18).substr(16, 4), "1B00");
    restart();
    press({k::f1, k::up, k::f7});
    type("1b");
    press({k::f7, k::f7});
    run_until_keys_end();
    EXPECT_EQ(row(18).substr(16, 4), "1b00");
    EXPECT_EQ(ch(19, 16), '0');
    restart();
    press({k::f1, k::up, k::f7});
    type("1b");
    press({k::f3, k::f5});  // help and back: the form redrawn from its values
    run_until_keys_end();
    EXPECT_EQ(row(18).substr(16, 4), "1b00");
    EXPECT_EQ(cursor_row(), 18);
    EXPECT_EQ(cursor_col(), 18);
    restart();
    press({k::f1, k::up, k::f7});
    type("1b41");
    press({k::f6});
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(b[18], 0x1B);
    EXPECT_EQ(b[19], 'A');
    EXPECT_EQ(b[20], 0);
}

TEST_P(Form, F6InitiatesWithTheFormsValuesAndReturnsToTheMenu) {
    press({k::f1});
    type("report.prn");
    press({k::enter});
    type("1");  // queue: top
    type("1");  // notice 1
    type("07yn0120");
    type("HI");
    press({k::f6});
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "REPORT  PRN");
    EXPECT_EQ(b[13], 1 + 0x40 + 0x20 + 0x80);
    EXPECT_EQ(b[14], 7);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(u16_at(b, 16), 0x8040);  // 64 bytes of text after a test print count
    EXPECT_EQ(u16_at(b, 18), 120);
    EXPECT_EQ(b[20], 'H');
    EXPECT_EQ(b[21], 'I');
    EXPECT_EQ(b[22], 0);
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    EXPECT_EQ(row_trimmed(23), centred("Your request has been executed"));
    EXPECT_EQ(beeps(), 0);
}

TEST_P(Form, EmptyTemplateTextAndTwoHexZeroBytesSendTheSame) {
    press({k::f10, k::f6});
    run_until_keys_end();
    auto empty = only_request();
    velna.sent.clear();
    restart();
    press({k::f10, k::up, k::f7});
    type("0000");
    press({k::f6});
    run_until_keys_end();
    auto zeros = only_request();
    EXPECT_EQ(empty, zeros);
    EXPECT_EQ(empty[0], 6);
    EXPECT_EQ(u16_at(empty, 16), 64);
    EXPECT_EQ(std::string(empty.begin() + 2, empty.begin() + 13), std::string("\0\0         ", 11));
}

TEST_P(Form, RefusalsAreShownWithABeepAndTheMenuComesBack) {
    const struct {
        const char* name;
        int error_word;
        const char* message;
    } cases[] = {
        {"b:x.prn", 0, "Device b: not shared"},  // SERVER1 shares A: and C:
        {"x.prn", 0x2300, "DEVICE NOT MOUNTED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        velna.engine = [&c](std::vector<std::uint8_t>&) { return c.error_word; };
        press({k::f1});
        type(c.name);
        press({k::f6});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(23), centred(c.message));
        EXPECT_EQ(beeps(), 1);
        EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    }
}

TEST_P(Form, ValuesDoNotSurviveLeavingTheForm) {
    press({k::f1});
    type("abc");
    press({k::up, k::up});
    type("99");
    press({k::f5, k::f1});
    run_until_keys_end();
    EXPECT_EQ(row(8).substr(16, 14), std::string(14, ' '));
    EXPECT_EQ(row(16).substr(16, 4), "0000");
}

TEST_P(Form, HelpShowsItsTopicAndTheFormComesBackWithItsValues) {
    press({k::f1});
    type("abc");
    press({k::f3});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("How to use Print Spool Initiate Function"));
    restart();
    press({k::f1});
    type("abc");
    press({k::f3, k::f6});  // F6 leaves help; it does not submit the form
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Print Spool Initiate Function"));
    EXPECT_EQ(row(8).substr(16, 4), "abc ");
    EXPECT_EQ(cursor_col(), 19);
    EXPECT_TRUE(requests().empty());
}

struct DeviceScreen : Form {};
INSTANTIATE_TEST_SUITE_P(Clocks, DeviceScreen, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(DeviceScreen, TerminateAndAbortSendTheirCodeForTheChosenDevice) {
    const struct {
        std::uint16_t key;
        const char* title;
        int code;
    } cases[] = {{k::f2, "Print Spool Terminate Function", 2},
                 {k::f9, "Abort Printing Function", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        restart();
        velna.sent.clear();
        press({c.key});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(4), centred(c.title));
        EXPECT_EQ(row(6).substr(5, 6), "Device");
        EXPECT_EQ(row(6).substr(16, 4), "LPT1");
        EXPECT_EQ(row_trimmed(21), centred("Please Enter Option"));
        EXPECT_EQ(row_trimmed(24), "           F3=HELP F4=QUIT F5=BACK F6=DONE");
        EXPECT_EQ(cursor_row(), 6);  // on the device, even when it is the only one
        EXPECT_EQ(cursor_col(), 16);
        restart();
        two_devices();
        press({c.key, k::right, key_for_char('x'), k::f6});
        run_until_keys_end();
        auto b = only_request();
        EXPECT_EQ(b[0], c.code);
        EXPECT_EQ(b[15], 2);
        EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), std::string("\0\0         ", 11));
        EXPECT_EQ(b[13], '4');
        EXPECT_EQ(u16_at(b, 16), 0);
        EXPECT_EQ(beeps(), 1);
        EXPECT_EQ(row_trimmed(23), centred("Your request has been executed"));
    }
}

TEST_P(DeviceScreen, AbortWithNothingPrintingShowsVelnasErrorAndBeeps) {
    velna.engine = [](std::vector<std::uint8_t>&) { return 0x1300; };
    press({k::f9, k::f6});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(23), centred("ITEM NOT FOUND"));
    EXPECT_EQ(beeps(), 1);
}

}  // namespace
}  // namespace spool::testing
