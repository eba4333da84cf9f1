// Writing an item: the expiration date, the editor's keys, F2 files, F6 and F4.
#include "news/edit_news.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "vnnews_fixture.h"

namespace news::testing {
namespace {

// Every test of EditNews runs at each of news_clocks.
struct EditNews : VnnewsAt {
    std::string header_0000(std::string_view expires = "06/15") const {
        return "by:CLERK       " + shown("06/15") + "  12:00 pm    #0000    expires " +
               shown(expires);
    }
};
INSTANTIATE_TEST_SUITE_P(Clocks, EditNews, ::testing::ValuesIn(news_clocks), clock_name);

std::string blank_lines(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\r\n ";
    return out;
}

TEST_P(EditNews, AnItemOfOnePageIsWrittenInItsLayout) {
    start_item();
    type("hello");
    press({key::f1, key::f6, key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(item("#0000"), day("0615") + day("0615") + "\r\n" + header_0000() + "\r\nhello" +
                                 blank_lines(19) + "\x1A");
}

TEST_P(EditNews, TheEditorScreen) {
    start_item(typed("12/31"));
    type("ab");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(1).substr(0, 66), header_0000("12/31"));
    EXPECT_EQ(row(1).substr(69), "Page 01");
    EXPECT_EQ(row(2), "ab");
    EXPECT_EQ(row(23), std::string(80, '\xCD'));
    EXPECT_EQ(row(24), " F1:Send Page  F2:Read File   F4:Quit  F6:Done   F9:L Ins  F10:L Del");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 2);
    EXPECT_EQ(item("#0000").size(), 84u) << "the head is written when the editor opens";
}

TEST_P(EditNews, ExpirationDateErrors) {
    const struct {
        std::string entry, message;
    } cases[] = {
        {"", "expiration date is required-----------"},
        {typed("13/01"), "invalid expiration date----------------"},
        {typed("06/14"), "expiration date less than system date---"},
    };
    for (const auto& c : cases) {
        restart();
        start_item(c.entry);
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(row(22), c.message) << c.entry;
        EXPECT_EQ(row(10), "current system date is " + shown("06/15"));
        EXPECT_EQ(row(12).substr(0, 28), "enter news expiration date: ");
        EXPECT_EQ(cursor_col(), 29);
        EXPECT_FALSE(has_item("#0000")) << c.entry;
    }
}

TEST_P(EditNews, EscAtTheExpirationDateThenAKeyOrF4) {
    press({key::f1, key::esc, key::enter});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(24), " F1:Edit News   F2:Review News   F4:Quit") << "back on the main menu";
    restart();
    press({key::f1, key::esc, key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
}

TEST_P(EditNews, FinishIsRefusedOnAPageThatIsNotBlank) {
    start_item();
    type("x");
    press({key::f6});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(23).substr(0, 22), "current page not blank");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_EQ(item("#0000").size(), 84u);
}

TEST_P(EditNews, ThreePagesThenFinishOnTheFourth) {
    auto three_pages = [this] {
        start_item();
        for (int i = 0; i < 3; ++i) {
            type("page " + std::to_string(i + 1));
            press({key::f1});
        }
    };
    three_pages();
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(1).substr(69), "Page 04");

    restart();
    three_pages();
    press({key::f6});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(24), " F1:Edit News   F2:Review News   F4:Quit");
    EXPECT_EQ(item("#0000").substr(84), "\r\npage 1" + blank_lines(19) + "\r\npage 2" +
                                            blank_lines(19) + "\r\npage 3" + blank_lines(19) +
                                            "\x1A");
}

TEST_P(EditNews, PageNumbersPastNinetyNineShowThreeDigits) {
    start_item();
    for (int i = 0; i < 99; ++i) press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(1).substr(69), "Page 100");
}

// Row 3 (screen row 4) filled with the alphabet over and over, 80 characters.
struct FullRow : VnnewsTest {
    std::string text;
    FullRow() {
        for (int i = 0; i < 80; ++i) text += static_cast<char>('a' + i % 26);
        // Typed up to column 77, where the cursor stops; the last two columns come in by
        // insert at column 0.
        start_item();
        press({key::down, key::down});
        type(text.substr(2, 78));
        press({key::home, key::down, key::down, key::ins});
        type(text.substr(0, 2));
        press({key::ins});
    }
};

TEST_F(FullRow, InsertAtColumnTenDropsTheLastCharacter) {
    press({key::home, key::down, key::down});
    for (int i = 0; i < 10; ++i) press({key::right});
    press({key::ins});
    type("Z");
    EXPECT_EQ(run(), -1);
    ASSERT_EQ(text.size(), 80u);
    std::string inserted = text.substr(0, 10) + "Z" + text.substr(10, 69);
    EXPECT_EQ(s->row(4), inserted);
    EXPECT_EQ(cursor_col(), 11);
}

TEST_F(FullRow, DeleteAndBackspaceCloseTheRow) {
    press({key::home, key::down, key::down, key::del, key::right, key::right, key::backspace});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(s->row(4), text.substr(1, 1) + text.substr(3) + "  ");
    EXPECT_EQ(cursor_col(), 1);
}

TEST_P(EditNews, ACharacterTypedInColumnSeventySevenIsStoredOnce) {
    start_item();
    for (int i = 0; i < 80; ++i) press({key::right});
    type("x");
    type("y");
    press({key::f1, key::f6});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(item("#0000").substr(84, 2 + 78), "\r\n" + std::string(77, ' ') + "y");
    EXPECT_EQ(item("#0000").substr(84 + 80, 3), "\r\n ") << "the next row stays blank";
}

TEST_P(EditNews, KeysWithoutAMeaningAreNotTyped) {
    start_item();
    press({key::f3, key::f5, key::f7, key::f8, key::pgup, key::end, key::tab, 0x2C1A, 0x011B,
           0x0000});
    type("a");
    press({key::f1, key::f6});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(item("#0000").substr(84, 3), "\r\na");
    EXPECT_EQ(item("#0000").substr(87, 3), "\r\n ");
}

TEST_P(EditNews, RowsOpenedAndDeleted) {
    start_item();
    type("one");
    press({key::enter});
    type("two");
    press({key::up, key::f9});  // a blank row between them
    type("new");
    press({key::down, key::f10});  // "two" is gone
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(2), "one");
    EXPECT_EQ(row(3), "new");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_col(), 0);
}

TEST_P(EditNews, F9AndF10OnTheLastRow) {
    start_item();
    press({key::home});
    for (int i = 0; i < 19; ++i) press({key::down});
    type("last");
    press({key::f9});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(21), "last") << "F9 on row 21 does nothing";
    EXPECT_EQ(cursor_row(), 21);
    restart();
    start_item();
    press({key::home});
    for (int i = 0; i < 19; ++i) press({key::down});
    type("last");
    press({key::f10});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(21), "");
    EXPECT_EQ(s->attr(21, 0), 0x14);
    EXPECT_EQ(cursor_col(), 0);
}

TEST_P(EditNews, CancelWithYDeletesTheItemAndEnds) {
    start_item();
    type("text");
    press({key::f4});
    type("q");
    press({key::f4, key::enter});
    type("n");
    press({key::f4});
    type("y");
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(has_item("#0000"));
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
}

TEST_P(EditNews, CancelAnsweredNoGoesOnEditing) {
    start_item();
    press({key::f4});
    type("n");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22), std::string(80, '-'));
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_TRUE(has_item("#0000"));
}

TEST_P(EditNews, ATextFileOfTwentyFiveLinesGivesTwoPages) {
    std::string text;
    for (const auto& l : numbered_lines(25)) text += l + "\r\n";
    tree.write_file("drive_C/TEXT.TXT", text);
    start_item();
    press({key::f2});
    enter("c:\\text.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(2), "line 1");
    EXPECT_EQ(row(21), "line 20");
    EXPECT_EQ(row(22), std::string(80, '\xCD'));
    EXPECT_EQ(row(1).substr(69), "Page 01");

    restart();
    start_item();
    press({key::f2});
    enter("c:\\text.txt");
    press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(2), "line 21");
    EXPECT_EQ(row(6), "line 25");
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(row(23).substr(0, 19), "*** End of File ***");
    EXPECT_EQ(row(1).substr(69), "Page 02");

    restart();
    start_item();
    press({key::f2});
    enter("c:\\text.txt");
    press({key::f1, key::f1, key::f6, key::f4});
    EXPECT_EQ(run(), 0);
    std::string expected;
    for (const auto& l : numbered_lines(25)) expected += "\r\n" + l;
    expected += blank_lines(15) + "\x1A";
    EXPECT_EQ(item("#0000").substr(84), expected);
}

TEST_P(EditNews, ATextFileIsLetGoOnceItsEndIsMet) {
    tree.write_file("drive_C/TEXT.TXT", "one\r\ntwo\r\n");
    vnnews p(s->con(), s->files(), start);
    enter(typed("06/15"));
    press({key::f2});
    enter("c:\\text.txt");
    run_part(p, edit_news);
    EXPECT_EQ(row(3), "two");
    EXPECT_TRUE(free_elsewhere("C:\\TEXT.TXT"));
    EXPECT_FALSE(free_elsewhere("C:\\MAIL\\#0000")) << "the item is still being written";
}

TEST_P(EditNews, AFileNameThatCannotBeReadReturnsToTheEditor) {
    start_item();
    type("kept");
    press({key::f2});
    enter("c:\\missing.txt");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(23), "fatal error on input file");
    EXPECT_EQ(row(24), "Strike Any Key To Continue");

    restart();
    start_item();
    type("kept");
    press({key::f2});
    enter("c:\\missing.txt");
    press({key::enter});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(2), "kept");
    EXPECT_EQ(row(24), " F1:Send Page  F2:Read File   F4:Quit  F6:Done   F9:L Ins  F10:L Del");
    EXPECT_EQ(cursor_row(), 2);

    restart();
    start_item();
    type("kept");
    press({key::f2});
    enter("c:\\missing.txt");
    press({key::enter, key::f1, key::f6, key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(item("#0000").substr(84, 6), "\r\nkept");
    EXPECT_EQ(item("#0000").back(), '\x1A');
}

TEST_P(EditNews, F4OnAFailureScreenClosesTheItemAndEnds) {
    start_item();
    press({key::f2});
    enter("c:\\missing.txt");
    press({key::f4});
    EXPECT_EQ(run(), status_failed);
    EXPECT_EQ(item("#0000").size(), 84u) << "kept as written, without the end mark";

    restart();
    vnnews p(s->con(), s->files(), start);
    enter(typed("06/15"));
    press({key::f2});
    enter("c:\\missing.txt");
    press({key::f4});
    run_part(p, edit_news);
    EXPECT_EQ(p.exit_status, status_failed);
    EXPECT_TRUE(free_elsewhere("C:\\MAIL\\#0000")) << "closed before the end";
}

// A disk that takes no more than 100 bytes of a file: the head fits, the first page does not.
TEST_P(EditNews, AFailedWriteShowsTheErrorScreenAndClosesTheItem) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        vnnews p(s->con(), s->files(), start);
        enter(typed("06/15"));
        type(std::string(70, 'x'));
        press({key::f1});
        run_part(p, edit_news);
        bool shown = row(23) == "fatal error while writting news file" &&
                     row(24) == "Strike Any Key To Continue";
        bool closed = p.item_handle == 0 && free_elsewhere("C:\\MAIL\\#0000");
        s->press(key::enter);
        run_part(p, edit_news);
        _exit(shown && closed && !p.ending() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the error screen, the item closed, a key back to the menu";
    std::string written = item("#0000");
    EXPECT_EQ(written.substr(0, 84), day("0615") + day("0615") + "\r\n" + header_0000());
    EXPECT_NE(written.back(), '\x1A') << "kept as written, without the end mark";
}

TEST_P(EditNews, EscAtTheFileNameGoesOnEditing) {
    start_item();
    press({key::f2});
    type("abc");
    press({key::backspace, key::esc});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22), std::string(80, '\xCD'));
    EXPECT_EQ(cursor_row(), 2);
}

}  // namespace
}  // namespace news::testing

namespace news::testing {
namespace {

// Today's clocks and the edges of the dates: two typed year digits are the year nearest today,
// the item carries its four digits, and the next review shows it.
TEST_F(VnnewsTest, ExpiriesTypedNearTodaysClock) {
    const struct {
        std::time_t at;
        date_text today;
        const char* entry;
        const char* head;  // the item's creation and expiration dates
        const char* header;
    } cases[] = {
        {1799056800, date_of(2027, 1, 4), "01/31/27", "2027010420270131",
         "by:CLERK       01/04/2027  10:00 am    #0000    expires 01/31/2027"},
        {3471242400, date_of(2079, 12, 31), "01/30/80", "2079123120800130",
         "by:CLERK       12/31/2079  10:00 am    #0000    expires 01/30/2080"},
        {3738132000, date_of(2088, 6, 15), "06/30/88", "2088061520880630",
         "by:CLERK       06/15/2088  10:00 am    #0000    expires 06/30/2088"},
        {4354768800, date_of(2107, 12, 31), "12/31/07", "2107123121071231",
         "by:CLERK       12/31/2107  10:00 am    #0000    expires 12/31/2107"},
        {2147483648, date_of(2038, 1, 19), "01/19/38", "2038011920380119",
         "by:CLERK       01/19/2038  03:14 am    #0000    expires 01/19/2038"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        restart();
        s = std::make_unique<console::testing::headless_session>(
            tree.config(), 3, console::console_config{},
            [at = c.at] { return std::chrono::system_clock::from_time_t(at); });
        start.today = c.today;
        start_item(c.entry);
        type("hello");
        press({key::f1, key::f6, key::f2, key::enter});
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(row(1).substr(0, 66), c.header) << "the review shows it";
        EXPECT_EQ(row(2), "hello");
        const std::string bytes = item("#0000");
        EXPECT_EQ(bytes.substr(0, 84), std::string(c.head) + "\r\n" + c.header);
    }
}

}  // namespace
}  // namespace news::testing
