// Stored spool files: the R report, printing again from a block, deleting, another owner's
// files named by the text.
#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

// Gives each 512-byte block a letter of its own, so the output shows at which block printing
// began: blocks(3) is 512 a's, then b's, then c's.
std::string blocks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(512, static_cast<char>('a' + i));
    return s;
}

TEST_F(spool_test, ReportListsOwnFilesWithDatesAndRetention) {
    start();
    spool(ws1, {.name = "REPORT.PRN", .days = 0}, "r");
    spool(boss, {.name = "BOSS.TXT", .days = 0xFF}, "b");
    ASSERT_TRUE(printed_is("r\x0C" "b\x0C"));
    // The worker records the printed date after the last byte has left, in the same transaction
    // that removes the job, so an empty queue means the date is there to check.
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    auto own = files(ws1);
    ASSERT_EQ(own.size(), 1u);
    const bytes& e = own[0];
    EXPECT_EQ(entry_owner(e), "CLERK   ");
    EXPECT_EQ(entry_name(e), "REPORT  PRN");
    EXPECT_EQ(e[25], 5);
    EXPECT_EQ(e[26], 1);
    EXPECT_EQ(e[29], 0);
    EXPECT_EQ(e[31], 5);  // printed 5 Jan
    EXPECT_EQ(e[32], 1);
    auto all = files(ws1, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(entry_owner(all[1]), "BOSS    ");
    EXPECT_EQ(all[1][29], 0xFF);
}

TEST_F(spool_test, ReportOfManyFilesEndsWithZeroBytesAndFFh) {
    start();
    for (int i = 0; i < 40; ++i) spool(ws1, {.flags = 0x08, .days = 0xFF}, "x");
    bytes reply;
    ASSERT_EQ(send({.code = 5, .flags = 0, .room = 1500}, &reply), 0);
    EXPECT_EQ(reply[13], 1);
    // 40 entries of 37 bytes are 1480, which fits the room of 1500 in one reply. The length is
    // stored low byte first.
    EXPECT_EQ(reply[16] | (reply[17] << 8), 37 * 40);
    EXPECT_EQ(files(ws1).size(), 40u);
    ASSERT_EQ(send({.code = 5, .flags = 2, .room = 1500}, &reply), 0);
    EXPECT_EQ(reply[13], 0xFF);
    EXPECT_EQ(reply[16] | (reply[17] << 8), 0);
}

TEST_F(spool_test, PrintAgainFromABlock) {
    start();
    std::string data = blocks(3) + "tail";
    // Flag 0x08 keeps terminate from printing, so the output below comes from the print request
    // alone.
    spool(ws1, {.name = "R.PRN", .flags = 0x0C, .days = 0xFF}, data);
    // Bytes 13 and 14: block 2.
    ASSERT_EQ(send({.code = 4, .name = "R.PRN", .flags = 2, .days = 0, .text = to_bytes("CLERK   ")}), 0);
    // Block 2 starts at 2 * 512 = 1024, which leaves the 512 c's and "tail".
    EXPECT_TRUE(printed_is(data.substr(1024) + "\x0C"));
    // The data is 1540 bytes, so its last block is 3 and block 4 lies past the end.
    EXPECT_EQ(code_of(send({.code = 4, .name = "R.PRN", .flags = 4, .days = 0, .text = to_bytes("CLERK   ")})), 0x16);
    // Byte 14 is the high half of the block number: 0 and 1 mean block 256, not block 1.
    EXPECT_EQ(code_of(send({.code = 4, .name = "R.PRN", .flags = 0, .days = 1, .text = to_bytes("CLERK   ")})), 0x16);
}

TEST_F(spool_test, AnotherOwnersFileIsNamedByTheText) {
    start();
    spool(boss, {.name = "B.TXT", .flags = 0x0C, .days = 0xFF}, "boss");
    EXPECT_EQ(code_of(send({.code = 4, .name = "B.TXT", .flags = 0, .text = to_bytes("CLERK   ")})), 0x27);
    ASSERT_EQ(send({.code = 4, .name = "B.TXT", .flags = 0, .text = to_bytes("BOSS    ")}), 0);
    EXPECT_TRUE(printed_is("boss\x0C"));
    // A queued file cannot be deleted, so the job must have left the queue before the delete is
    // sent.
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    ASSERT_EQ(send({.code = 3, .name = "B.TXT", .text = to_bytes("BOSS    ")}), 0);
    EXPECT_TRUE(files(boss).empty());
    EXPECT_FALSE(tree.exists("spool/BOSS/B.TXT"));
}

TEST_F(spool_test, DeleteOfAQueuedFileIsRefused) {
    // Holds the printer so that both jobs are still queued when the requests arrive; otherwise
    // they could finish first and the refusals would not come.
    gate_printer(1, "lpt1.out");
    start();
    spool(ws1, {.name = "A", .days = 0xFF}, "a");
    spool(ws1, {.name = "B", .days = 0xFF}, "b");
    EXPECT_EQ(code_of(send({.code = 3, .name = "A", .text = to_bytes("CLERK   ")})), 0x2F);
    EXPECT_EQ(code_of(send({.code = 3, .name = "B", .text = to_bytes("CLERK   ")})), 0x2F);
    EXPECT_EQ(code_of(send({.code = 4, .name = "B", .flags = 0, .text = to_bytes("CLERK   ")})), 0x2F);
    open_gate();
}

TEST_F(spool_test, InitiateOfAStoredNameReplacesIt) {
    start();
    spool(ws1, {.name = "SAME.TXT", .flags = 0x0C, .days = 0xFF}, "old");
    spool(ws1, {.name = "SAME.TXT", .flags = 0x0C, .days = 0xFF}, "new");
    ASSERT_EQ(files(ws1).size(), 1u);
    ASSERT_EQ(send({.code = 4, .name = "SAME.TXT", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    // The second initiate replaced the data as well as the entry, so nothing of "old" is printed.
    EXPECT_TRUE(printed_is("new\x0C"));
}

}  // namespace
}  // namespace velna::spool::testing
