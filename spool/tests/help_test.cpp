// Help: every topic's title and lines, paged 14 to a page, and the keys that leave it.
#include "spool/help.h"

#include "spool/tests/screen_fixture.h"

namespace spool::testing {
namespace {

// Every test here runs at each of spool_clocks.
struct Help : spool_screens_at {};
INSTANTIATE_TEST_SUITE_P(Clocks, Help, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(Help, TheGeneralTopicHasTwoPagesAndF3GoesRound) {
    auto lines = help_lines(help_topic::general);
    const struct {
        int f3s;
        std::size_t first, count;
        const char* prompt;
    } pages[] = {{0, 0, 14, "Press F3=HELP for more information"},
                 {1, 14, 9, "All help information displayed - Consult your manual"},
                 {2, 0, 14, "Press F3=HELP for more information"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.f3s);
        restart();
        press({k::f3});
        for (int i = 0; i < p.f3s; ++i) press({k::f3});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(4), centred("General Help Information"));
        EXPECT_EQ(attr(4, 40), 0x74);
        EXPECT_EQ(row_trimmed(5), "");
        for (std::size_t r = 0; r < 14; ++r) {
            std::string expected = r < p.count ? std::string(lines[p.first + r]) : "";
            expected.erase(expected.find_last_not_of(' ') + 1);
            EXPECT_EQ(row_trimmed(6 + static_cast<int>(r)), expected) << r;
        }
        EXPECT_EQ(attr(6, 0), 0x17);
        EXPECT_EQ(row_trimmed(21), centred(p.prompt));
        EXPECT_EQ(attr(21, 40), 0x74);
        EXPECT_EQ(row_trimmed(24), "           F3=HELP F4=QUIT F5=BACK F6=DONE");
        EXPECT_FALSE(cursor_visible());
    }
}

TEST_P(Help, OtherKeysBeepAndF5ReturnsToTheMenu) {
    press({k::f3, k::f1, k::enter, k::f5});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    EXPECT_EQ(row_trimmed(21), centred("Please Enter Selection"));
}

TEST_P(Help, EachScreenShowsItsOwnTopic) {
    const struct {
        std::vector<std::uint16_t> keys;
        const char* title;
        const char* prompt;
    } cases[] = {
        {{k::f3}, "General Help Information", "Press F3=HELP for more information"},
        {{k::f1, k::f3},
         "How to use Print Spool Initiate Function",
         "Press F3=HELP for more information"},
        {{k::f10, k::f3},
         "How to use Set VOVA Initiate Template",
         "All help information displayed - Consult your manual"},
        {{k::f2, k::f3},
         "How to use Print Spool Terminate Function",
         "All help information displayed - Consult your manual"},
        {{k::f9, k::f3},
         "Abort Printing Function Help",
         "All help information displayed - Consult your manual"},
        {{k::f6, k::f3},
         "Interactive Queue Change Function Help",
         "All help information displayed - Consult your manual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        restart();
        for (auto key : c.keys) display().push_key(key);
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(4), centred(c.title));
        EXPECT_EQ(row_trimmed(21), centred(c.prompt));
    }
}

TEST_P(Help, TheDeviceScreenComesBackAfterHelp) {
    press({k::f2, k::f3, k::f5});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Print Spool Terminate Function"));
    EXPECT_EQ(row(6).substr(5, 6), "Device");
    EXPECT_EQ(attr(6, 16), 0x74);
}

TEST(HelpTexts, EveryTopicHasItsLinesAndItsQuotedRules) {
    const struct {
        help_topic topic;
        std::size_t lines;
        std::vector<std::string_view> quoted;
    } topics[] = {
        {help_topic::general,
         23,
         {"F1 - To initiate spool  you must be  LOGGED-IN to  a superstation who is sharing",
          "F6 - Priority queuing can be accomplished using this function. Also a Non-",
          "F9 - Aborting  acts on the file currently being printed  at the superstation and",
          "F10- This  function is  specified exactly  like initiate  but does not  initiate",
          "'AUTOSP'", "by referencing a Non-mounted LPTn."}},
        {help_topic::initiate,
         27,
         {"File Name - DOS file name that will be created when spooled print is sent to the",
          "'PRNT--nn'",
          "Notice - The  originating node  can be notified via a 'QUILL' message  either at",
          "Days - Approximate  number of days the file will be retained at the superstation",
          "Page - If 'Y' is enter,  an ID page is  printed with  the USER-ID or description",
          "Form Feed - Spool print  normally does its own form feed at completion of print-",
          "Test Print - Non zero value (max 9999)  will print  the corresponding  number of",
          "Text - This can be descriptive ASCII text (F7-ASCI) and/or printer control info-",
          "      control,  specified in HEX (2char/byte),   is sent to the printer when the"}},
        {help_topic::terminate, 4, {"'AUTOSP'"}},
        {help_topic::queue_change,
         7,
         {"   01 = first on queue.", "   02 = second on queue, etc.",
          "If your job doesn't appear on this screen, it has already been printed.", " "}},
        {help_topic::non_spooled,
         3,
         {"station. Entered path and drive is limited to 35 bytes. Notification, Retention,",
          "and Test printing are not supported in this mode."}},
        {help_topic::user_files,
         2,
         {"Absence of date under the 'Printed' header indicates file has never been printed",
          "(IE. It is currently queued to be printed)."}},
        {help_topic::abort, 2, {"returns the block number the printing stopped on."}},
        {help_topic::set_template,
         5,
         {"'TEMPLATE'",
          "of their own.    IE. becomes 'default' text. To clear enter 2 bytes of hex zeros",
          "for text."}},
    };
    for (const auto& t : topics) {
        auto lines = help_lines(t.topic);
        SCOPED_TRACE(static_cast<int>(t.topic));
        EXPECT_EQ(lines.size(), t.lines);
        for (auto line : lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_LE(line.size(), 80u) << line;
        }
        for (auto q : t.quoted) {
            bool found = false;
            for (auto line : lines) found = found || line.find(q) != line.npos;
            EXPECT_TRUE(found) << q;
        }
    }
}

}  // namespace
}  // namespace spool::testing
