/*
 * Plays scripted keys through the whole program and checks the text, colours, exit status and
 * files it leaves. Keys are queued first; run_until_keys_end() then stops where the program wants
 * another key, so a prompt or message can still be read off the screen, while run() plays on to
 * the exit and returns its status. Tests that need both views, or several attempts, call restart()
 * and queue their keys again. Files are written and read back in decoded form, so expected bytes
 * can be spelled out by offset.
 */
#include "security/tests/vnsecu_fixture.h"

namespace security::testing {
namespace {

using Shell = vnsecu_run;

std::string centred(std::string_view text) {
    // Integer division rounds an odd length's half down: "Please Enter Selection" has 22
    // characters and starts at column 40 - 11 = 29. Text must not exceed 81 characters, or the
    // unsigned subtraction wraps.
    return std::string(40 - text.size() / 2, ' ') + std::string(text);
}

TEST_F(Shell, FrameAndMainMenu) {
    run_until_keys_end();
    EXPECT_EQ(s().row(0).substr(0, 6), "VNSECU");
    EXPECT_EQ(s().row_trimmed(4), centred("VELNA Security Maintenance Program"));
    EXPECT_EQ(s().attr(4, 30), 0x74);
    EXPECT_EQ(s().row_trimmed(8), std::string(23, ' ') + "F1 = Define security file entries");
    EXPECT_EQ(s().row_trimmed(16), std::string(23, ' ') + "F9 = Copy and Save security files");
    EXPECT_EQ(s().row_trimmed(21), centred("Please Enter Selection"));
    EXPECT_EQ(s().row_trimmed(24),
              "F1=DEF  F2=VIEW F3=HELP F4=QUIT F5=CHNG F6=MDFY F7=PRNT F8=DEL  F9=COPY");
    for (int row : {3, 20}) {
        EXPECT_EQ(s().ch(row, 0), 0xCD);
        EXPECT_EQ(s().ch(row, 79), 0xCD);
        EXPECT_EQ(s().attr(row, 40), 0x14);
    }
    // No colon in columns 67 and 68 and one at 69 means the hour takes two columns.
    EXPECT_EQ(s().row(1).substr(67, 2).find(':'), std::string::npos);
    EXPECT_EQ(s().row(1)[69], ':');  // the clock's time, HH:MM:SS PP from column 67
}

TEST_F(Shell, F4WithNothingOpenEndsWithStatusTwoAndBlankBottomRows) {
    // F10 is not among the menu's keys F1 to F9; it accounts for the single beep.
    press({k::f10, k::f4});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(s().beeps(), 1);
    for (int row : {23, 24}) {
        EXPECT_EQ(s().row_trimmed(row), "");
        EXPECT_EQ(s().attr(row, 0), 0x07);
        EXPECT_EQ(s().attr(row, 79), 0x07);
    }
    EXPECT_EQ(s().cursor_row(), 23);
    EXPECT_EQ(s().cursor_col(), 0);
    // Only the two bottom rows are cleared on the way out; the title is still there.
    EXPECT_EQ(s().row_trimmed(4), centred("VELNA Security Maintenance Program"));
}

TEST_F(Shell, RefusalsShowTheirMessageAndOpenNothing) {
    // A 34-byte header: 5 of signature, 12 of section offsets, 8 of password, 9 more. The explicit
    // length 9 is needed because the literal starts with a NUL, which would otherwise end it at
    // once.
    std::string good = "velna" + nuls(12) + "PW" + nuls(6) + std::string("\0\0\xFF\x06\0\0\0\xFF\0", 9);
    std::string bad_signature = good;
    bad_signature[0] = 'V';
    write_coded("GOOD.DAT", good);
    write_coded("BADSIG.DAT", bad_signature);
    write_coded("SHORT.DAT", good.substr(0, 20));
    struct {
        std::string path, password, message;
    } cases[] = {
        {"C:\\NONE.DAT", "PW", "File not Found - strike any key"},
        {"C:\\BADSIG.DAT", "PW", "Invalid File Format - strike any key"},
        {"C:\\SHORT.DAT", "PW", "Invalid File Format - strike any key"},
        {"C:\\GOOD.DAT", "PX", "Invalid Password - strike any key"},
        {"C:\\GOOD.DAT", "P W", "Invalid Password - strike any key"},
    };
    for (const auto& c : cases) {
        restart();
        press({k::f2});
        open_as(c.path, c.password);
        run_until_keys_end();
        EXPECT_EQ(s().row_trimmed(21), centred(c.message)) << c.path << " " << c.password;
        // The same case again, since the first run stopped with the message still up and never
        // reached an exit status.
        restart();
        press({k::f2});
        open_as(c.path, c.password);
        press({k::esc, k::f4});  // the key that the message waits for, then quit
        EXPECT_EQ(run(), 2);
    }
    EXPECT_FALSE(tree_.exists("drive_C/NONE.DAT"));
    EXPECT_EQ(decoded("BADSIG.DAT"), bad_signature);
    EXPECT_EQ(decoded("GOOD.DAT"), good);
}

TEST_F(Shell, APasswordWithABlankIsStoredWithNulsAndNeededExactly) {
    press({k::f1});
    open_as("C:\\AB.DAT", "a b");
    press({k::f5, k::f4});
    EXPECT_EQ(run(), 2);
    // The password field starts at 5 + 12 = 17. The input is stored in upper case, with its blank
    // as a NUL.
    EXPECT_EQ(decoded("AB.DAT").substr(17, 8), std::string("A\0B\0\0\0\0\0", 8));

    // No gap, a gap too wide, and a right start that goes on: the last would pass if the
    // comparison ended with the stored text.
    for (std::string_view wrong : {"AB", "A  B", "A B C"}) {
        restart();
        press({k::f2});
        open_as("C:\\AB.DAT", wrong);
        run_until_keys_end();
        EXPECT_EQ(s().row_trimmed(21), centred("Invalid Password - strike any key")) << wrong;
    }
    restart();
    press({k::f2});
    open_as("C:\\AB.DAT", "a b");
    run_until_keys_end();
    EXPECT_EQ(s().row_trimmed(21).find("Invalid"), std::string::npos);
}

TEST_F(Shell, UpArrowInThePromptStaysInTheField) {
    press({k::f2, k::up});
    type("C:\\NO");
    // End brings the cursor back behind "C:\NO", so that the rest completes C:\NONE.DAT.
    press({k::shift_tab});
    press({k::end});
    enter("NE.DAT");
    press({k::up});
    enter("pw");
    run_until_keys_end();
    EXPECT_EQ(s().row_trimmed(21), centred("File not Found - strike any key"));
}

TEST_F(Shell, F5AtThePromptGoesBackWithNothingOpenOrCreated) {
    // F5 is tried at the path prompt and then at the password prompt; the F2 and F4 after it count
    // only if it led back to the menu.
    press({k::f1, k::f5});
    press({k::f2});
    type("C:\\X.DAT");
    press({k::enter, k::f5});
    press({k::f4});
    EXPECT_EQ(run(), 2);
    EXPECT_FALSE(tree_.exists("drive_C/X.DAT"));
}

TEST_F(Shell, PromptFieldsAndHelpRestoreTheWorkArea) {
    press({k::f2});
    type(std::string(70, 'a'));
    press({k::f3, k::esc});
    run_until_keys_end();
    EXPECT_EQ(s().row_trimmed(4), centred("View Existing File Function"));
    for (int row = 5; row <= 19; ++row) EXPECT_EQ(s().row_trimmed(row), "") << row;
    // The field takes 64 of the 70 characters and shows them in upper case; opening and closing
    // help must not lose them.
    EXPECT_EQ(s().row_trimmed(23), std::string(64, 'A'));
    EXPECT_EQ(s().attr(23, 0), 0x74);
    EXPECT_EQ(s().row_trimmed(21), centred("Please enter drive:\\[path\\]filename.ext"));
}

TEST_F(Shell, PasswordPromptShowsDotsForEightCharacters) {
    press({k::f2});
    enter("C:\\X.DAT");
    // Nine characters for eight places: the ninth adds no dot and beeps.
    type("secret123");
    run_until_keys_end();
    EXPECT_EQ(s().row_trimmed(23), "........");
    EXPECT_EQ(s().row_trimmed(21), centred("Please enter password"));
    EXPECT_GE(s().beeps(), 1);
}

TEST_F(Shell, AChangedFileIsSortedWhenTheKeyboardGoesAway) {
    press({k::f1});
    open_as("C:\\SEC.DAT", "pw");
    press({k::f7});
    for (std::string_view spec : {"C:\\A\\A.TXT", "C:\\A\\B.TXT"}) {
        enter(spec);
        for (int i = 0; i < 6; ++i) press({k::enter});
    }
    run_until_keys_end();
    std::string bytes = decoded("SEC.DAT");
    ASSERT_EQ(bytes.size(), 34u + 2 * 80);
    // Specs start at 34 + 2 = 36, behind the kind and depth bytes, and 80 further on. B was
    // entered last but stands first, as the greater spec does.
    EXPECT_EQ(bytes.substr(36, 10), "C:\\A\\B.TXT");
    EXPECT_EQ(bytes.substr(116, 10), "C:\\A\\A.TXT");
}

}  // namespace
}  // namespace security::testing
