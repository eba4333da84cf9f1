// Reviewing the news: the review date, expiry on the way, paging, the end screens and copy.
#include "news/review_news.h"

#include "vnnews_fixture.h"

namespace news::testing {
namespace {

const std::string item_legend = " F1:Next Page   F2:Next File   F4:Quit   F6:Done   F8:Copy";
const std::string frame(80, '\xCD');

// Every test here runs at each of news_clocks.
struct Review : VnnewsAt {
    std::string header_one =
        "by:ANNA        " + shown("06/01") + "  09:00 am    #0001    expires " + shown("12/31");
    std::string two_pages =
        item_bytes(day("0601"), day("1231"), numbered_lines(25), true, header_one);
    std::string expired = item_bytes(day("0101"), day("0614"), {"old"});

    // F2 from the main menu with this review date.
    void review(std::string_view date = "") {
        press({key::f2});
        enter(date);
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, Review, ::testing::ValuesIn(news_clocks), clock_name);

TEST_P(Review, ExpiredItemsGoTheOthersArePagedThrough) {
    write_item("#0001", two_pages);
    write_item("#0000", expired);
    write_item("#0002", "");
    review();
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(s->row(1), header_one + "   Page 01    ");
    EXPECT_EQ(row(2), "line 1");
    EXPECT_EQ(row(21), "line 20");
    EXPECT_EQ(row(23), frame);
    EXPECT_EQ(row(24), item_legend);
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_col(), 0);

    restart();
    write_item("#0001", two_pages);
    review();
    press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(1).substr(69), "Page 02");
    EXPECT_EQ(row(2), "line 21");
    EXPECT_EQ(row(6), "line 25");
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(row(23).substr(0, 19), "*** End of File ***");
    EXPECT_EQ(s->row(24).substr(0, 14), std::string(14, ' '));
    EXPECT_EQ(row(24).substr(14), item_legend.substr(14));

    restart();
    write_item("#0001", two_pages);
    write_item("#0000", expired);
    write_item("#0002", "");
    review();
    press({key::f1, key::f1, key::f2});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(s->row(4).substr(22), "*** all news has been displayed ***" + std::string(23, ' '));
    EXPECT_EQ(row(1), frame);
    EXPECT_EQ(row(22), frame);
    EXPECT_EQ(row(23), " F4:Quit   F6:News Menu");
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_FALSE(has_item("#0000")) << "expired: deleted";
    EXPECT_TRUE(has_item("#0002")) << "empty: kept";
    EXPECT_EQ(item("#0001"), two_pages);
}

TEST_P(Review, AnItemOfOnePage) {
    write_item("#0001", item_bytes(day("0601"), day("0615"), {"only"}, true, header_one));
    review();
    press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(1).substr(69), "Page 01") << "F1 does nothing once no page follows";
    EXPECT_EQ(row(2), "only");
    EXPECT_EQ(row(23).substr(0, 19), "*** End of File ***");
    EXPECT_EQ(s->row(24).substr(0, 14), std::string(14, ' '));
    EXPECT_EQ(row(24).substr(14), item_legend.substr(14));
}

TEST_P(Review, ALaterReviewDateHidesTheItemButStillDeletesExpiredOnes) {
    write_item("#0001", two_pages);
    write_item("#0000", expired);
    review(typed("06/02"));
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(4).substr(22), "*** all news has been displayed ***");
    EXPECT_FALSE(has_item("#0000"));
    EXPECT_TRUE(has_item("#0001"));
}

TEST_P(Review, NoNewsFilesThenF6AndF4) {
    review();
    press({key::f3, key::f6});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(24), " F1:Edit News   F2:Review News   F4:Quit") << "F6: the main menu";
    restart();
    review();
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(4).substr(22), "*** no news files in directory ***");
    restart();
    review();
    press({key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->attr(4, 22), 0x07);
}

TEST_P(Review, TheReviewDatePrompt) {
    review(typed("13/01"));
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22), "review date is invalid");
    EXPECT_EQ(row(10), "news items created prior to the news review date will not be displayed");
    EXPECT_EQ(row(12).substr(0, 24), "enter news review date: ");
    EXPECT_EQ(cursor_col(), 25);
    restart();
    press({key::f2, key::esc});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(24), " F1:Edit News   F2:Review News   F4:Quit");
}

TEST_P(Review, F6AndF4WhileAnItemIsShown) {
    write_item("#0001", two_pages);
    review();
    press({key::f6});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(24), " F1:Edit News   F2:Review News   F4:Quit");
    restart();
    write_item("#0001", two_pages);
    {
        vnnews p(s->con(), s->files(), start);
        enter("");
        press({key::f6});
        run_part(p, review_news);
        EXPECT_FALSE(keys_ran_out);
        EXPECT_TRUE(free_elsewhere("C:\\MAIL\\#0001")) << "F6 closes the item";
    }
    restart();
    write_item("#0001", two_pages);
    review();
    press({key::f4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s->screen_text(), std::string(24, '\n'));
}

TEST_P(Review, CopyGivesTheWholeFileByteForByte) {
    write_item("#0001", two_pages);
    tree.write_file("drive_C/COPY.TXT", std::string(5000, 'z'));  // replaced whole
    review();
    press({key::f8});
    enter("c:\\copy.txt");
    press({key::f1});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(tree.read_file("drive_C/COPY.TXT"), two_pages);
    EXPECT_EQ(row(22).substr(0, 24), "copy completec:\\copy.txt");
    EXPECT_EQ(row(22).substr(24), frame.substr(24));
    EXPECT_EQ(row(1), "") << "the page is gone and F1 brings no other";
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(s->row(24).substr(0, 14), std::string(14, ' '));

    restart();
    write_item("#0001", two_pages);
    review();
    press({key::f8});
    enter("c:\\copy.txt");
    press({key::f2});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(4).substr(22), "*** all news has been displayed ***") << "F2 after a copy";
}

TEST_P(Review, CopyOntoTheItemItselfIsRefusedAndEscAborts) {
    write_item("#0001", two_pages);
    review();
    press({key::f8});
    enter("c:\\mail\\#0001");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22).substr(0, 26), "error on open of copy file");
    EXPECT_EQ(item("#0001"), two_pages);

    restart();
    write_item("#0001", two_pages);
    review();
    press({key::f8});
    type("c:\\x");
    press({key::esc});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22).substr(0, 12), "Copy Aborted");
    EXPECT_FALSE(tree.exists("drive_C/X"));

    restart();
    write_item("#0001", two_pages);
    review();
    press({key::f8});
    enter("c:\\nodir\\x");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(row(22).substr(0, 31), "Error during News File Creation");
}

}  // namespace
}  // namespace news::testing
