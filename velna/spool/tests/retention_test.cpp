// Retention by the node clock: days after creation, 99 forever, 00 until the owner's next
// spooled file; never while open, queued or printing.
#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

// Moves the node clock while an engine runs and checks which stored files are still listed. The
// fixture starts the clock on 5 January, so a file's last day is counted from there. today
// rewrites the clock file the engine was configured with, and names fetches the file list anew, so
// a purge shows without a restart.
class retention_test : public spool_test {
protected:
    void today(int day) { platform::dos_clock(clock_path()).set_date(1989, 1, day); }
    std::vector<std::string> names(const origin& o) {
        std::vector<std::string> out;
        // Four characters are enough to tell the files apart; shorter names keep their padding, as
        // in "FF  ".
        for (auto& e : files(o)) out.push_back(entry_name(e).substr(0, 4));
        return out;
    }
    using list = std::vector<std::string>;
};

TEST_F(retention_test, DaysCountFromCreationByTheNodeClock) {
    start();
    spool(ws1, {.name = "ONE", .flags = 0x08, .days = 1}, "1");
    spool(ws1, {.name = "TWO", .flags = 0x08, .days = 2}, "2");
    spool(ws1, {.name = "FF", .flags = 0x08, .days = 0xFF}, "f");
    spool(ws1, {.name = "N99", .flags = 0x08, .days = 99}, "9");
    EXPECT_EQ(names(ws1), (list{"ONE ", "TWO ", "FF  ", "N99 "}));
    today(6);
    // Created on the 5th, ONE with 1 day is gone on the 6th, while TWO with 2 days is still there.
    EXPECT_EQ(names(ws1), (list{"TWO ", "FF  ", "N99 "}));
    EXPECT_FALSE(tree.exists("spool/CLERK/ONE"));
    today(31);
    EXPECT_EQ(names(ws1), (list{"FF  ", "N99 "}));
}

TEST_F(retention_test, DaysZeroLastsUntilTheOwnersNextFileIsTerminated) {
    start();
    spool(ws1, {.name = "ZERO", .flags = 0x08, .days = 0}, "0");
    spool(boss, {.name = "BOSS", .flags = 0x08, .days = 0}, "b");
    ASSERT_EQ(send({.code = 0, .name = "EMPTY"}), 0);
    ASSERT_EQ(send({.code = 2}), 0);  // empty: discarded, not a spooled file
    today(20);
    // Fifteen days on, the date alone has not ended a file with days 0.
    EXPECT_EQ(names(ws1), (list{"ZERO"}));
    spool(ws1, {.name = "NEXT", .flags = 0x08, .days = 0}, "n");
    // Ending NEXT removes ZERO but not NEXT itself, although both have days 0.
    EXPECT_EQ(names(ws1), (list{"NEXT"}));
    EXPECT_EQ(names(boss), (list{"BOSS"}));
}

TEST_F(retention_test, NothingOpenOrQueuedIsPurged) {
    gate_printer(1, "lpt1.out");
    start();
    spool(ws1, {.name = "Q1", .days = 1}, "q1");
    spool(ws1, {.name = "Q2", .days = 0}, "q2");
    ASSERT_EQ(send({.code = 0, .name = "OPEN", .days = 1}), 0);
    print(ws1, "o");
    today(10);
    // Q1's day ran out on the 6th, but it is still at the gated printer. OPEN is not listed while
    // it is open.
    EXPECT_EQ(names(ws1), (list{"Q1  ", "Q2  "}));
    EXPECT_EQ(eng->queue(1).size(), 2u);
    ASSERT_EQ(send({.code = 2}), 0);  // OPEN terminated: Q2's days 00 are up once it has printed
    open_gate();
    EXPECT_TRUE(printed_is("q1\x0C" "q2\x0C" "o\x0C"));
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    // OPEN goes too: its one day runs from the 5th, when it was opened, not from its end on the
    // 10th.
    EXPECT_TRUE(eventually([&] { return names(ws1).empty(); }));
}

}  // namespace
}  // namespace velna::spool::testing
