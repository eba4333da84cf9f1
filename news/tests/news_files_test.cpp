// Item files: dates, pages, numbering and the expiry rule, on a real drive tree.
#include "news/item_check.h"
#include "news/item_number.h"
#include "news/news_page.h"
#include "platform/dos/dos.h"
#include "vnnews_fixture.h"

namespace news::testing {
namespace {

TEST(NewsDates, ParseInEachOrder) {
    const struct {
        char order;
        int this_year;
        std::string text;
        int result;
        std::string date;
    } cases[] = {
        {'a', 1988, "12/25/88", 0, "19881225"},
        {'a', 1988, "02/31/88", 0, "19880231"},  // the month's length plays no part
        {'a', 1988, "13/01/88", 1, ""},
        {'a', 1988, "00/01/88", 1, ""},
        {'a', 1988, "12/32/88", 2, ""},
        {'a', 1988, "12/25/1988", 4, ""},
        {'a', 1988, "1/5/88", 4, ""},
        {'a', 1988, "12-25-88", 4, ""},
        {'a', 1988, "", 1, ""},
        {'a', 1988, "12/25/-8", 8, ""},
        {'a', 1988, "01/01/80", 0, "19800101"},
        {'a', 1988, "12/31/99", 0, "19991231"},
        {'a', 1988, "01/01/00", 0, "20000101"},
        {'a', 1988, "12/31/79", 0, "20791231"},
        {'a', 1988, " 6/ 1/88", 0, "19880601"},
        // The year nearest the clock's: at 2027 a year back to 1980 and on to 2079.
        {'a', 2027, "01/31/27", 0, "20270131"},
        {'a', 2027, "06/30/26", 0, "20260630"},
        {'a', 2027, "12/31/99", 0, "19991231"},
        {'a', 2027, "01/01/79", 0, "20790101"},
        {'a', 2027, "01/01/80", 0, "19800101"},
        {'a', 2079, "01/30/80", 0, "20800130"},
        {'a', 2088, "01/30/80", 0, "20800130"},
        {'a', 2088, "01/30/87", 0, "20870130"},
        {'a', 2107, "12/31/07", 0, "21071231"},
        {'e', 1988, "25/12/88", 0, "19881225"},
        {'e', 1988, "12/25/88", 1, ""},
        {'s', 1988, "88/12/25", 0, "19881225"},
        {'s', 2027, "27/01/31", 0, "20270131"},
    };
    for (const auto& c : cases) {
        console::console_config config;
        config.date_order_us = c.order;
        date_text out = no_review_date;
        EXPECT_EQ(news_parse_date(config, c.text, c.this_year, out), c.result)
            << c.order << " " << c.this_year << " " << c.text;
        if (c.result == 0) {
            EXPECT_EQ(text_of(out), c.date) << c.this_year << " " << c.text;
        }
    }
}

TEST(NewsDates, ShowDateInEachOrder) {
    const struct {
        char order, separator;
        std::string shown;
    } cases[] = {{'a', '/', "12/25/1988"}, {'e', '.', "25.12.1988"}, {'s', '-', "1988-12-25"}};
    for (const auto& c : cases) {
        console::console_config config;
        config.date_order_us = c.order;
        config.date_separator = c.separator;
        char dest[10];
        news_show_date(config, dest, date_of(1988, 12, 25));
        EXPECT_EQ(std::string(dest, 10), c.shown) << c.order;
    }
}

TEST(NewsDates, ShowTimeOnBothClocks) {
    const struct {
        char clock;
        int hour, minute;
        std::string shown;
    } cases[] = {
        {'a', 0, 30, "12:30 am"},  {'a', 12, 0, "12:00 pm"}, {'a', 13, 5, "01:05 pm"},
        {'a', 11, 59, "11:59 am"}, {'e', 13, 5, "13:05   "}, {'e', 0, 30, "00:30   "},
    };
    for (const auto& c : cases) {
        console::console_config config;
        config.clock_12h = c.clock;
        platform::testing::temp_tree tree;
        auto at = std::chrono::system_clock::from_time_t(582336000 + c.hour * 3600 + c.minute * 60);
        console::testing::headless_session s(tree.config(), 3, config, [at] { return at; });
        char dest[8];
        news_show_time(s.con(), dest);
        EXPECT_EQ(std::string(dest, 8), c.shown) << c.hour << ":" << c.minute;
    }
}

struct NewsPages : VnnewsTest {
    vnnews p{s->con(), s->files(), start};
    int handle = 0;

    ~NewsPages() override {
        if (handle > 0) s->files().dos_close(handle);
    }
    void set_row(int r, const std::string& text) {
        std::copy(text.begin(), text.end(), p.page.begin() + r * page_cols);
    }
    std::string page_row(int r) const {
        return std::string(p.page.begin() + r * page_cols, p.page.begin() + (r + 1) * page_cols);
    }
    int open(const std::string& name, const std::string& bytes) {
        write_item(name, bytes);
        handle = s->files().dos_open("C:\\MAIL\\" + name, 2);
        return handle;
    }
};

TEST_F(NewsPages, WriteDropsTrailingBlanksAndKeepsOneOnABlankRow) {
    blank_page(p);
    set_row(0, "   hello");
    set_row(19, std::string(80, 'x'));
    ASSERT_GT(open("PAGE", ""), 0);
    ASSERT_EQ(news_write_page(p, handle), 0);
    std::string expected = "\r\n   hello";
    for (int r = 1; r < 19; ++r) expected += "\r\n ";
    expected += "\r\n" + std::string(80, 'x');
    EXPECT_EQ(item("PAGE"), expected);
}

TEST_F(NewsPages, RowsOfSeventyNineCharactersReadBackAsTheyWere) {
    blank_page(p);
    for (int r = 0; r < page_rows; ++r) set_row(r, std::string(79, static_cast<char>('A' + r)));
    auto written = p.page;
    ASSERT_GT(open("PAGE", ""), 0);
    ASSERT_EQ(news_write_page(p, handle), 0);
    ASSERT_EQ(news_write_page(p, handle), 0);
    s->files().dos_write(handle, "\x1A", 1);
    // As the review reads an item: past the line break that opens the first line.
    s->files().dos_seek(handle, 2, 0);
    p.more = true;
    ASSERT_EQ(news_read_page(p, handle), 0);
    EXPECT_EQ(p.page, written);
    EXPECT_TRUE(p.more) << "a second page follows";
    ASSERT_EQ(news_read_page(p, handle), 0);
    EXPECT_EQ(p.page, written);
    EXPECT_FALSE(p.more);
    EXPECT_EQ(row(23), "*** End of File ***");
}

TEST_F(NewsPages, ALineOfEightyCharactersIsFollowedByAnEmptyRow) {
    ASSERT_GT(open("PAGE", std::string(80, 'x') + "\r\nnext\x1A"), 0);
    p.more = true;
    ASSERT_EQ(news_read_page(p, handle), 0);
    EXPECT_EQ(page_row(0), std::string(80, 'x'));
    EXPECT_EQ(page_row(1), std::string(80, ' '));
    EXPECT_EQ(page_row(2).substr(0, 5), "next ");
    EXPECT_FALSE(p.more);
}

TEST_F(NewsPages, SixteenHundredBytesWithoutALineBreakFillOnePage) {
    std::string bytes;
    for (int i = 0; i < page_size; ++i) bytes += static_cast<char>('a' + i % 26);
    ASSERT_GT(open("PAGE", bytes + "XYZ"), 0);
    p.more = true;
    ASSERT_EQ(news_read_page(p, handle), 0);
    EXPECT_EQ(std::string(p.page.data(), page_size), bytes);
    EXPECT_TRUE(p.more);
    ASSERT_EQ(news_read_page(p, handle), 0);
    EXPECT_EQ(page_row(0).substr(0, 4), "XYZ ");
    EXPECT_FALSE(p.more);
}

TEST_F(NewsPages, AFailedReadEndsTheProgram) {
    write_item("PAGE", "text");
    handle = s->files().dos_open("C:\\MAIL\\PAGE", 1);  // a handle that cannot be read
    ASSERT_GT(handle, 0);
    EXPECT_EQ(news_read_page(p, handle), -1);
    EXPECT_EQ(row(22), "Fatal error on read");
    EXPECT_EQ(p.exit_status, status_failed);
}

TEST(NewsPageNumber, TwoDigitsThenThree) {
    EXPECT_EQ(page_number_text(1), "01");
    EXPECT_EQ(page_number_text(99), "99");
    EXPECT_EQ(page_number_text(100), "100");
}

struct NewsNumbering : VnnewsTest {
    // The name the next item gets with these files present.
    std::string new_item(const std::vector<std::string>& present) {
        for (const auto& name : present) write_item(name, "x");
        vnnews p(s->con(), s->files(), start);
        EXPECT_EQ(news_new_file(p), 0);
        EXPECT_GT(p.item_handle, 0) << "the handle of the creation is kept";
        EXPECT_EQ(p.item_path, "c:\\MAIL\\" + p.item_name);
        return p.item_name;
    }
    static std::vector<std::string> names(int from, int to) {
        std::vector<std::string> out;
        for (int n = from; n <= to; ++n) out.push_back(item_name_of(n));
        return out;
    }
};

TEST_F(NewsNumbering, LowestFreeBelowFiftyElseAfterTheHighest) {
    const struct {
        const char* what;
        std::vector<std::string> present;
        std::string expected;
    } cases[] = {
        {"empty directory", {}, "#0000"},
        {"a gap", {"#0000", "#0001", "#0002", "#0005"}, "#0003"},
        {"all of 0 to 49 and 120",
         [] {
             auto v = names(0, 49);
             v.push_back("#0120");
             return v;
         }(),
         "#0121"},
        {"#12AB counts as 12",
         [] {
             auto v = names(0, 11);
             v.push_back("#12AB");
             return v;
         }(),
         "#0013"},
        {"#ABCD has no number", {"#ABCD"}, "#0000"},
        {"past 9999 the name wraps onto no live item",
         [] {
             auto v = names(0, 49);
             v.push_back("#9999");
             return v;
         }(),
         "#0050"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(tree.drive('C') / "MAIL");
        std::filesystem::create_directories(tree.drive('C') / "MAIL");
        EXPECT_EQ(new_item(c.present), c.expected) << c.what;
        EXPECT_EQ(item(c.expected), "") << c.what;
    }
}

// Two authors who both saw #0000 free: the second gets the next number and the first's item
// is not emptied.
TEST_F(NewsNumbering, AClashTakesTheNextNumberAndEmptiesNothing) {
    platform::dos_services other_dos{tree.config()};
    console::dos_files other_files{other_dos};
    vnnews first(s->con(), s->files(), start);
    vnnews second(s->con(), other_files, start);
    auto first_numbers = scan_item_numbers(first);
    auto second_numbers = scan_item_numbers(second);
    ASSERT_EQ(create_item_file(first, first_numbers), 0);
    ASSERT_EQ(first.item_name, "#0000");
    ASSERT_EQ(s->files().dos_write(first.item_handle, "19880615", 8), 8);
    ASSERT_EQ(create_item_file(second, second_numbers), 0);
    EXPECT_EQ(second.item_name, "#0001");
    EXPECT_EQ(item("#0000"), "19880615");
}

TEST_F(NewsNumbering, NoFileCanBeCreated) {
    std::filesystem::remove_all(tree.drive('C') / "MAIL");
    vnnews p(s->con(), s->files(), start);
    EXPECT_EQ(news_new_file(p), 1);
    EXPECT_EQ(row(22), "Cannot open News File");
    EXPECT_EQ(row(23), "Strike Any Key To Continue");
}

// Every test of NewsExpiry runs at each of news_clocks.
struct NewsExpiry : VnnewsAt {
    int check(const std::string& name, date_text review = no_review_date) {
        vnnews p(s->con(), s->files(), start);
        p.review_date = review;
        platform::find_state found;
        EXPECT_GE(s->dos().find_first("C:\\MAIL\\" + name, 0, found), 0) << name;
        return news_check_item(p, found.current());
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, NewsExpiry, ::testing::ValuesIn(news_clocks), clock_name);

TEST_P(NewsExpiry, WhatIsShownSkippedAndDeleted) {
    const struct {
        const char* what;
        std::string name, bytes;
        date_text review;
        int result;
        bool kept;
    } cases[] = {
        {"expires today", "#0001", item_bytes(day("0601"), day("0615"), {"a"}), no_review_date, 0,
         true},
        {"expired yesterday", "#0002", item_bytes(day("0601"), day("0614"), {"a"}), no_review_date,
         4, false},
        {"expired, also before the review date", "#0003",
         item_bytes(day("0101"), day("0101"), {"a"}), date_of(year, 6, 1), 4, false},
        {"created before the review date", "#0004", item_bytes(day("0601"), day("1231"), {"a"}),
         date_of(year, 6, 2), 5, true},
        {"created on the review date", "#0005", item_bytes(day("0602"), day("1231"), {"a"}),
         date_of(year, 6, 2), 0, true},
        {"empty file", "#0006", "", no_review_date, 1, true},
        {"too short for its dates", "#0007", "1988", no_review_date, 3, true},
        {"a foreign file with an early date", "#NOTE.TXT", "0000000000000000 notes", no_review_date,
         4, true},
        {"an item name whose dates are no digits", "#0008", "1988-06-011988-01-01\r\n",
         no_review_date, 4, true},
    };
    for (const auto& c : cases) {
        write_item(c.name, c.bytes);
        EXPECT_EQ(check(c.name, c.review), c.result) << c.what;
        EXPECT_EQ(has_item(c.name), c.kept) << c.what;
    }
}

TEST_P(NewsExpiry, AnExpiredItemAnotherReviewerHoldsIsPassedOver) {
    write_item("#0002", item_bytes(day("0601"), day("0614"), {"a"}));
    platform::dos_services other{tree.config()};
    int held = other.open("C:\\MAIL\\#0002", 0);
    ASSERT_GT(held, 0);
    EXPECT_EQ(check("#0002"), check_result::expired);
    EXPECT_TRUE(has_item("#0002"));
    other.close(held);
    EXPECT_EQ(check("#0002"), check_result::expired);
    EXPECT_FALSE(has_item("#0002"));
}

}  // namespace
}  // namespace news::testing
