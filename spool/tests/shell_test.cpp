// The frame, the main menu and its keys, the message line and the ways the program ends.
#include "spool/messages.h"
#include "spool/screen.h"
#include "spool/tests/screen_fixture.h"

namespace spool::testing {
namespace {

// Every test here runs at each of spool_clocks.
struct Shell : spool_screens_at {};
INSTANTIATE_TEST_SUITE_P(Clocks, Shell, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(Shell, FrameAndMenu) {
    run_until_keys_end();
    EXPECT_EQ(row(0).substr(0, 7), "VNSPOOL");
    EXPECT_EQ(row(1).substr(67, 11), "10:00:00 AM");
    EXPECT_EQ(row(0).substr(67, 12), frame_date() + " ");
    EXPECT_NE(row(1).find("Edition F"), std::string::npos);  // the edition letter VELNA gave
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    EXPECT_EQ(attr(4, 40), 0x74);
    const char* menu[] = {"F1 = Initiate Print Spooler",
                          "F2 = Terminate Print Spooler",
                          "F3 = Help",
                          "F4 = Quit",
                          "F6 = Interactive Queue Change",
                          "F7 = Queue Non-spooled File",
                          "F8 = User Spool File Maintenance",
                          "F9 = Abort Printing",
                          "F10= Set VOVA Initiate Defaults"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(row_trimmed(7 + i), std::string(24, ' ') + menu[i]);
        EXPECT_EQ(attr(7 + i, 24), 0x17);
    }
    EXPECT_EQ(row_trimmed(21), centred("Please Enter Selection"));
    EXPECT_EQ(attr(21, 35), 0x74);
    EXPECT_EQ(row_trimmed(24),
              "F1=INIT F2=TERM F3=HELP F4=QUIT          F6=INT  F7=QUE F8=USER F9=ABRT F10=SET");
    EXPECT_EQ(ch(20, 0), 0xCD);
    EXPECT_EQ(attr(20, 79), 0x14);
    EXPECT_FALSE(cursor_visible());
}

TEST_P(Shell, WithoutAnEditionTheBannerHasThreeLinesAndTheRuleIsRowThree) {
    velna.edition = 0;
    run_until_keys_end();
    EXPECT_EQ(row(1).find("Edition"), std::string::npos);
    EXPECT_EQ(ch(3, 0), 0xCD);
    EXPECT_EQ(ch(3, 40), 0xCD);
}

TEST_P(Shell, F4EndsWithZeroAndBlanksTheKeyRow) {
    press({k::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(row_trimmed(24), "");
    EXPECT_EQ(attr(24, 0), 0x07);
    EXPECT_EQ(attr(24, 79), 0x07);
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));  // the rest stays
}

TEST_P(Shell, KeysTheMenuDoesNotOfferBeepAndChangeNothing) {
    press({k::f5, k::esc, key_for_char('a'), k::enter});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 4);
    EXPECT_TRUE(velna.sent.empty());
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
}

TEST_P(Shell, ARefusedKeyEmptiesTheTypeAhead) {
    display().typed_ahead = true;
    press({k::f5, k::f1, k::f1});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
}

TEST_P(Shell, FunctionsWithoutADeviceShowNotMountedAndKeepTheMenu) {
    velna.nodes.clear();
    for (auto key : {k::f1, k::f2, k::f6, k::f7, k::f8, k::f9, k::f10}) {
        restart();
        press({key});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(23), centred("DEVICE NOT MOUNTED")) << key;
        EXPECT_EQ(attr(23, 40), 0x74);
        EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    }
    EXPECT_EQ(beeps(), 1);
}

TEST_P(Shell, AMessageStaysThroughTheRedrawUntilTheNextKey) {
    press({k::f2, k::f6});  // terminate: done, back to the menu
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(23), centred("Your request has been executed"));
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    restart();
    press({k::f2, k::f6, k::f5});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(23), "");
}

TEST_P(Shell, FunctionScreensEndWithStatusOne) {
    for (auto key : {k::f1, k::f2, k::f3, k::f6, k::f7, k::f8, k::f9, k::f10}) {
        restart();
        press({key, k::f4});
        EXPECT_EQ(run(), 1) << key;
        EXPECT_EQ(row_trimmed(24), "");
    }
    EXPECT_TRUE(requests().empty());
}

TEST_P(Shell, F4AtANumberPromptEndsAtOnce) {
    velna.engine = [](std::vector<std::uint8_t>& b) {
        if (b[0] != 8) return 0;
        list_engine queue;
        queue.entries = {spool_file_bytes("ALICE", "A       TXT", 5, 1, 3, 0, 0, 104)};
        return queue(b);
    };
    press({k::f6, k::f1, key_for_char('1'), k::f4});
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(row(23).substr(0, 20), "'A       .TXT' will ");  // the prompt stays as it was
    EXPECT_EQ(row_trimmed(24), "");
}

TEST_P(Shell, MonochromeTitlesAndFieldsIn70hTheRestIn07h) {
    restart(7);
    press({k::f1});
    run_until_keys_end();
    EXPECT_EQ(attr(4, 40), 0x70);   // title
    EXPECT_EQ(attr(8, 16), 0x70);   // a field
    EXPECT_EQ(attr(8, 5), 0x07);    // a label
    EXPECT_EQ(attr(20, 0), 0x07);   // the rule
    EXPECT_EQ(attr(24, 11), 0x07);  // the key line
    EXPECT_EQ(attr(6, 16), 0x70);   // the selected device
    EXPECT_EQ(attr(0, 0), 0x07);
}

TEST(ComposeMessage, InsertsTwoTextsOfAtMostThirtyCharacters) {
    EXPECT_EQ(compose_message(0x105, "REPORT  .PRN", "x"), "'REPORT  .PRN' has been deleted");
    EXPECT_EQ(compose_message(0x10A, "A.TXT", "2"), "'A.TXT' has been switched on LPT2");
    EXPECT_EQ(compose_message(0x102, "ignored", "ignored"), "Your request has been executed");
    EXPECT_EQ(compose_message(0x103, std::string(40, 'x'), ""),
              "Device " + std::string(30, 'x') + " not shared");
    EXPECT_EQ(compose_message(0x23, "x", "y"), "DEVICE NOT MOUNTED");
    EXPECT_EQ(compose_message(0x50, "", ""), "UNKNOWN INTERNAL SYSTEM ERROR");
    // Both insertions at their longest stay within the 80 columns of the line.
    EXPECT_EQ(compose_message(0x104, std::string(30, 'a'), std::string(30, 'b')).size(), 80u);
}

}  // namespace
}  // namespace spool::testing
