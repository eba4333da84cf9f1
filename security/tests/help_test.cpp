// Help topics paged through the work area.
#include <string>
#include <vector>

#include "security/help.h"
#include "view_fixture.h"

namespace security::testing {
namespace {

using help = screen_run;

// One topic and how its lines must fall on the pages; the page sizes add up to the topic's line
// count.
struct topic_case {
    int topic;
    const char* title;
    std::vector<std::size_t> pages;  // lines on each page
};

// Pages through a topic with F3 and collects what each page showed.
TEST_F(help, every_topic_has_its_title_and_pages_of_fourteen_lines) {
    const topic_case cases[] = {
        {1, "Vnsecu Main Help Screen", {14, 14, 3}},
        {2, "Vnsecu Define Help Screen", {14, 14, 14, 14, 14, 14, 14, 14, 10}},
        {3, "Vnsecu View Help Screen", {12}},
        {4, "Vnsecu Modify Help Screen", {14, 10}},
        {5, "Vnsecu Data Entry Help Screen", {14, 7}},
    };
    for (const topic_case& c : cases) {
        SCOPED_TRACE(c.title);
        help_text t = help_text_of(c.topic);
        ASSERT_EQ(t.title, c.title);
        // Index of the first line of the current page within the whole topic.
        std::size_t shown = 0;
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            bool last = page + 1 == c.pages.size();
            // Stop at each page: a key that the run does not have ends it there.
            for (std::size_t i = 0; i < page; ++i) press({k::f3});
            // The help is started afresh for every page, with as many F3 keys as there are pages
            // before it. When the queue runs dry the read throws, which leaves that page on the
            // screen for the checks. For page 2 that takes two F3 keys.
            EXPECT_THROW(show_help(p, c.topic), platform::input_closed);
            EXPECT_EQ(row(4), c.title);
            EXPECT_EQ(s().attr(4, 40), 0x74);
            // The text occupies rows 5 to 18. All fourteen are compared, so a short page must
            // clear what the page before left: the third page of topic 1 has 3 lines and 11 empty
            // rows.
            for (std::size_t r = 0; r < 14; ++r) {
                std::string expected = r < c.pages[page] ? std::string(t.lines[shown + r]) : "";
                while (!expected.empty() && expected.back() == ' ') expected.pop_back();
                EXPECT_EQ(s().row_trimmed(5 + static_cast<int>(r)), expected) << "page " << page;
            }
            EXPECT_EQ(row(19), last ? "End of information -  strike any key" : "For more information - F3");
            shown += c.pages[page];
        }
        // Catches lines added to a topic without a matching change to the page sizes.
        EXPECT_EQ(shown, t.lines.size());
        for (std::string_view line : t.lines) {
            // A line must fit the screen row, and it may not be empty because the headings test
            // looks at its first character.
            EXPECT_LE(line.size(), 79u);
            EXPECT_FALSE(line.empty());
        }
    }
}

// The headings stand at column 0; the lines that explain them are indented.
TEST(help_texts, each_topic_has_its_headings_and_no_others) {
    // The order and the repeats matter, since whole vectors are compared: ATTRIBUTE and READ
    // SECURITY occur twice in topic 2, once for file records and once for the default record. An
    // explanation that lost its indent would turn up here as an extra heading.
    const std::vector<std::vector<std::string_view>> headings = {
        {"General Information -", "F1-Define Security records", "F2-View Existing Security file", "F3-Help",
         "F4-Quit", "F5-Change security files", "F6-Modify Security records", "F7-Print a Security file",
         "F8-Delete a Security file", "F9-Copy a Security file to another file"},
        {"F3-Help", "F4-Quit", "F5-Back", "F7-Define File security records", "FILE SPECIFICATION", "ATTRIBUTE",
         "OWNER NAME", "READ SECURITY", "WRITE SECURITY", "GROUP LEVELS", "RECORD LOCK TIME OUT",
         "F8-Define Directory security records", "F9-Define Password security records", "USER NAME",
         "USER PASSWORD", "USER SECURITY", "USER GROUP LEVELS", "NODE ID", "F10-Define Default security record",
         "LOGOFF TIME OUT", "RECORD LOCK TIME OUT", "ATTRIBUTE", "READ SECURITY", "WRITE SECURITY",
         "GROUP LEVELS", "USER SECURITY", "USER GROUP LEVELS"},
        {"F1-Next", "F2-Start", "F3-Help", "F4-Quit", "F5-Back", "F6-Done"},
        {"F1-Next", "F2-Start", "F3-Help", "F4-Quit", "F5-Back", "F6-Done", "F7-Modify", "F8-Delete",
         "Editing Keys-", "TAB", "RETURN"},
        {"F3-Help", "F4-Quit", "F5-Back", "Home", "End", "Del", "Ins", "Enter, Tab or Down Arrow",
         "Up Arrow or Shift Tab   Return to the previous entry field.",
         "The record is saved automatically after the last field has been entered."},
    };
    for (int topic = 1; topic <= 5; ++topic) {
        SCOPED_TRACE(topic);
        std::vector<std::string_view> found;
        for (std::string_view line : help_text_of(topic).lines)
            if (line.front() != ' ') found.push_back(line);
        // Topics count from 1, the table from 0.
        EXPECT_EQ(found, headings[static_cast<std::size_t>(topic - 1)]);
    }
}

TEST_F(help, a_key_other_than_f3_leaves_at_once_and_help_ends_with_state_back) {
    // A prompt is put up first to show that help removes it from the message row.
    s().con().show_message("Please Enter Selection");
    // Topic 1 has three pages, so Esc on the first leaves with pages still unread.
    press({k::esc});
    show_help(p, help_topic::main_menu);
    EXPECT_EQ(p.state, state_code::back);
    EXPECT_EQ(s().keys_left(), 0u);
    EXPECT_EQ(s().row_trimmed(console::message_row), "");
    // The last page waits for any key.
    press({k::f3, k::f3, k::enter});
    show_help(p, help_topic::main_menu);
    EXPECT_EQ(s().keys_left(), 0u);
    EXPECT_EQ(p.state, state_code::back);
}

// With 28 lines the second page is full, and the pager does not yet treat it as the last. It
// offers one more page, which has no text and carries the closing prompt. Calling page_help
// directly allows a line count that no real topic needs to have.
TEST_F(help, a_topic_of_two_full_pages_ends_on_an_empty_third) {
    std::vector<std::string_view> lines(28, "line");
    press({k::f3, k::f3});
    EXPECT_THROW(page_help(p, {"Title", lines}), platform::input_closed);
    for (int r = 5; r <= 18; ++r) EXPECT_EQ(s().row_trimmed(r), "");
    EXPECT_EQ(row(19), "End of information -  strike any key");
}

TEST_F(help, monochrome_draws_text_in_07_and_titles_in_70) {
    // Display kind 7 is the monochrome adapter, so the fixture's session is replaced. A vnsecu
    // works on the console and files it was given, which is why a new one is built on the new
    // session instead of using p.
    session_ = std::make_unique<console::testing::headless_session>(tree_.config(), 7);
    vnsecu mono(s().con(), s().files());
    mono.con.display_kind = 7;
    EXPECT_THROW(show_help(mono, help_topic::view), platform::input_closed);
    // Row 5 is the first text row and row 19 the prompt row, which is drawn like a title.
    EXPECT_EQ(s().attr(5, 0), 0x07);
    EXPECT_EQ(s().attr(19, 40), 0x70);
}

}  // namespace
}  // namespace security::testing
