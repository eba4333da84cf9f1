// The print queue: X in print order without the printing job, Q re-rank, dequeue, switch,
// test print and release, the 254-job limit.
#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

// Drives queue requests against a live engine whose LPT1 printer can be held at a gate, so the
// order of the waiting jobs can be read and changed before they reach paper. four_jobs builds that
// state, change sends a request about one job id, and ids reads the resulting order back from the
// engine's list reply. Once the gate is open, the printed bytes show whether that order held. The
// gate has to be set before start(), because the printer table is handed to the engine when it
// opens.
class queue_test : public spool_test {
protected:
    // Job ids of the waiting list, in print order.
    std::vector<std::uint16_t> ids(const origin& o) {
        std::vector<std::uint16_t> out;
        for (auto& e : waiting(o)) out.push_back(entry_job(e));
        return out;
    }
    // Four files on LPT1: A printing (held at the gate), B C D waiting.
    void four_jobs() {
        gate_printer(1, "lpt1.out");
        start();
        for (const char* n : {"A", "B", "C", "D"}) spool(ws1, {.name = n, .days = 0xFF}, n);
        // Until A is at the printer it could still count as waiting, and the lists compared later
        // would hold one entry too many.
        ASSERT_TRUE(eventually([&] { return !eng->queue(1).empty() && eng->queue(1)[0].state == "printing"; }));
    }
    // The flags byte carries the wanted rank, 0 taking the job out of the queue; the text is 3 and
    // the id, low byte first. extra appends three-byte fields: {1, 2, 0} moves the job to LPT2,
    // {2, 4, 0} gives it a test print of 4 bytes.
    std::uint16_t change(std::uint16_t id, std::uint8_t where, bytes extra = {}) {
        bytes text = {3, static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
        text.insert(text.end(), extra.begin(), extra.end());
        return send({.code = 7, .name = "X", .flags = where, .text = text});
    }
};

TEST_F(queue_test, ListShowsWaitingJobsInOrderWithoutThePrintingOne) {
    four_jobs();
    auto list = waiting(ws1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(entry_name(list[0]), "B          ");
    EXPECT_EQ(entry_name(list[2]), "D          ");
    EXPECT_EQ(entry_owner(list[0]), "CLERK   ");
    EXPECT_EQ(list[0][25], 5);  // created 5 Jan
    EXPECT_EQ(list[0][26], 1);
    EXPECT_EQ(list[0][30], 1);
    EXPECT_EQ(list[0][31], 0);  // never printed
    // Unlike the list reply, queue() includes the printing job, at position 0, and its names have
    // 12 characters instead of 11.
    auto q = eng->queue(1);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].name, "A           ");
    EXPECT_EQ(q[0].position, 0);
    EXPECT_EQ(q[1].position, 1);
    open_gate();
    // The literals are split after each \x0C because a hex escape takes every hex digit that
    // follows: "\x0CB" would be one escape, not a form feed and a B.
    EXPECT_TRUE(printed_is("A\x0C" "B\x0C" "C\x0C" "D\x0C"));
}

TEST_F(queue_test, TopOfQueueGoesFirst) {
    four_jobs();
    // 0x80 on top of the default 0x04 puts the job ahead of B, but not ahead of A, which is
    // already printing.
    spool(ws1, {.name = "URGENT", .flags = 0x84, .days = 0xFF}, "u");
    auto list = waiting(ws1);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(entry_name(list[0]), "URGENT     ");
    EXPECT_EQ(entry_name(list[1]), "B          ");
    open_gate();
    EXPECT_TRUE(printed_is("A\x0C" "u\x0C" "B\x0C" "C\x0C" "D\x0C"));
}

TEST_F(queue_test, ManyJobsListAcrossContinuationsAndEndWithAnEmptyReply) {
    gate_printer(1, "lpt1.out");
    start();
    for (int i = 0; i < 40; ++i) spool(ws1, {.days = 0xFF}, "x");
    ASSERT_TRUE(eventually([&] { return eng->queue(1)[0].state == "printing"; }));
    EXPECT_EQ(waiting(ws1).size(), 39u);
    bytes reply;
    ASSERT_EQ(send({.code = 8, .flags = 1, .room = 1500}, &reply), 0);
    EXPECT_EQ(reply[13], 2);
    // 14 entries of 104 bytes make 1456; a fifteenth would need 1560, more than the 1500 offered.
    EXPECT_EQ(reply[16] | (reply[17] << 8), 14 * 104);
    // The 39 waiting jobs fill fetches 1 to 3 as 14, 14 and 11, so the fourth has nothing left.
    ASSERT_EQ(send({.code = 8, .flags = 4, .room = 1500}, &reply), 0);
    EXPECT_EQ(reply[13], 0xFF);
    EXPECT_EQ(reply[16] | (reply[17] << 8), 0);
    open_gate();
}

TEST_F(queue_test, MoveDequeueSwitchRerankAtOnce) {
    four_jobs();
    auto before = ids(ws1);  // B C D
    ASSERT_EQ(change(before[2], 1), 0);
    EXPECT_EQ(ids(ws1), (std::vector<std::uint16_t>{before[2], before[0], before[1]}));
    ASSERT_EQ(change(before[2], 200), 0);  // past the end: last
    EXPECT_EQ(ids(ws1), before);
    ASSERT_EQ(change(before[0], 0), 0);  // dequeue B: stays stored
    EXPECT_EQ(ids(ws1), (std::vector<std::uint16_t>{before[1], before[2]}));
    EXPECT_EQ(files(ws1).size(), 4u);
    ASSERT_EQ(change(before[1], 1, {1, 2, 0}), 0);  // C to LPT2 with its id
    EXPECT_EQ(ids(ws1), (std::vector<std::uint16_t>{before[2]}));
    EXPECT_TRUE(printed_is("C\x0C", "lpt2.out"));
    open_gate();
    // B is absent because it was dequeued, and C because it went to LPT2, whose printer has no
    // gate.
    EXPECT_TRUE(printed_is("A\x0C" "D\x0C"));
}

TEST_F(queue_test, ChangesRefused) {
    four_jobs();
    std::uint16_t printing = eng->queue(1)[0].id;
    std::uint16_t b = ids(ws1)[0];
    EXPECT_EQ(code_of(change(printing, 1)), 0x2F);
    EXPECT_EQ(code_of(change(999, 1)), 0x27);
    EXPECT_EQ(code_of(change(b, 1, {1, 4, 0})), 0x16);
    // The fixture sets up printers 1 and 2, so port 3 has none; port 4 above gets a different
    // code.
    EXPECT_EQ(code_of(change(b, 1, {1, 3, 0})), 0x23);
    open_gate();
}

TEST_F(queue_test, TestPrintHoldsTheJobUntilReleased) {
    four_jobs();
    std::uint16_t b = ids(ws1)[0];
    // LONG to the top as a test print: its first 4 bytes and a form feed, then it waits.
    spool(ws1, {.name = "LONG", .days = 0xFF}, "0123456789");
    std::uint16_t long_job = ids(ws1).back();
    ASSERT_EQ(change(long_job, 1, {2, 4, 0}), 0);
    // Sent without the count field, this leaves the count of 4 in place: the output below still
    // shows 0123 first.
    ASSERT_EQ(change(long_job, 1), 0);
    open_gate();
    EXPECT_TRUE(printed_is("A\x0C" "0123\x0C" "B\x0C" "C\x0C" "D\x0C")) << printed();
    ASSERT_TRUE(eventually([&] { return eng->queue(1).size() == 1; }));
    EXPECT_EQ(eng->queue(1)[0].state, "held");
    EXPECT_EQ(ids(ws1), (std::vector<std::uint16_t>{long_job}));
    // B has printed and left the queue, so there is nothing to release.
    EXPECT_EQ(code_of(eng->release(b)), 0x13);
    ASSERT_EQ(eng->release(long_job), 0);
    // The release prints from the first byte again, not from the fifth where the test print
    // stopped.
    EXPECT_TRUE(printed_is("A\x0C" "0123\x0C" "B\x0C" "C\x0C" "D\x0C" "0123456789\x0C"));
}

TEST_F(queue_test, InitiateWithTestCountTestPrintsFirst) {
    start();
    spool(ws1, {.name = "FORM", .days = 0xFF, .test_count = 3}, "abcdef");
    EXPECT_TRUE(printed_is("abc\x0C"));
    // The test print can be on paper before the job's state changes, so the state needs its own
    // wait.
    ASSERT_TRUE(eventually([&] { return !eng->queue(1).empty() && eng->queue(1)[0].state == "held"; }));
    ASSERT_EQ(eng->release(eng->queue(1)[0].id), 0);
    EXPECT_TRUE(printed_is("abc\x0C" "abcdef\x0C"));
}

TEST_F(queue_test, AQueueHoldsAtMost254Jobs) {
    gate_printer(1, "lpt1.out");
    start();
    for (int i = 0; i < 254; ++i) {
        ASSERT_EQ(send({.code = 0, .flags = 0x04, .days = 0xFF}), 0) << i;
        print(ws1, "x");
        ASSERT_EQ(send({.code = 2}), 0) << i;
        if (i == 0) {
            ASSERT_TRUE(eventually([&] { return eng->queue(1)[0].state == "printing"; }));
        }
        if (i == 98) ws1.user = "CLERK2";
        if (i == 197) ws1.user = "CLERK3";
    }
    ASSERT_EQ(send({.code = 0, .days = 0xFF}), 0);
    print(ws1, "x");
    EXPECT_EQ(code_of(send({.code = 2})), 0x2A);
    // Still open: nothing was lost, and it queues once there is room.
    EXPECT_EQ(code_of(send({.code = 0})), 0x18);
    EXPECT_EQ(waiting(ws1).size(), 253u);
    // A print that opens now is refused at its open, before any of its data, and leaves nothing.
    origin other{"WS9", "LATE", 1};
    std::uint64_t late = 0;
    EXPECT_EQ(code_of(eng->capture_open(other, late)), 0x2A);
    EXPECT_TRUE(files(other).empty());
    EXPECT_EQ(log_with("PRINT QUE IS FULL").size(), 1u);
    open_gate();
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(send({.code = 2}), 0);
}

}  // namespace
}  // namespace velna::spool::testing
