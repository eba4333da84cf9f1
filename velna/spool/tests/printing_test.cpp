// The workers: abort within a block, a failing printer retried, notices and answers.
#include <cstdlib>
#include <future>
#include <sstream>

#include "platform/dos/testing/private_cupsd.h"
#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

TEST_F(spool_test, AbortStopsThePrintingJobAndAnswersTheBlockReached) {
    gate_printer(1, "lpt1.out");
    start();
    std::string big(4 << 20, 'x');
    spool(ws1, {.name = "BIG", .days = 0xFF}, big);
    spool(ws1, {.name = "NEXT", .days = 0xFF}, "next");
    ASSERT_TRUE(eventually([&] { return eng->queue(1)[0].state == "printing"; }));
    auto reply = std::async(std::launch::async, [&] {
        bytes b;
        std::uint16_t w = send({.code = 1, .flags = 0x34}, &b);
        return std::make_pair(w, b);
    });
    // The abort has reached the engine once the job has left the queue; only then does the
    // sink drain, and the worker stops at its next block.
    ASSERT_TRUE(eventually([&] {
        auto q = eng->queue(1);
        return q.empty() || q[0].name.find("BIG") == std::string::npos;
    }));
    open_gate();
    auto [word, b] = reply.get();
    ASSERT_EQ(word, 0) << std::hex << word;
    int block = b[13] | (b[14] << 8);
    EXPECT_LT(block, (4 << 20) / 512);
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    std::string out = printed();
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out.substr(out.size() - 5), "next\x0C");
    EXPECT_LT(out.size(), big.size());
    EXPECT_LE(out.size() - 5, (static_cast<std::size_t>(block) + 1) * 512)
        << "printed " << out.size() - 5 << " bytes of the aborted job, answered block " << block;
    // The file stays stored, and can be printed again.
    EXPECT_EQ(files(ws1).size(), 2u);
}

// On a CUPS queue the aborted job is cancelled in CUPS, so no part of it is printed.
TEST_F(spool_test, AbortedJobOnACupsQueueIsCancelledThere) {
    platform::testing::private_cupsd cupsd;
    if (!cupsd.available()) GTEST_SKIP() << "no private print server: " << cupsd.why();
    ::setenv("CUPS_SERVER", cupsd.server().c_str(), 1);
    cfg.printers[1] = "cups:" + cupsd.queue();
    start();
    spool(ws1, {.name = "BIG", .days = 0xFF}, std::string(64 << 20, 'x'));
    ASSERT_TRUE(eventually([&] {
        auto q = eng->queue(1);
        return !q.empty() && q[0].state == "printing";
    }));
    EXPECT_EQ(send({.code = 1, .flags = 0x34}), 0);
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    EXPECT_TRUE(eventually([&] { return cupsd.jobs("completed").find(cupsd.queue() + "-1") != std::string::npos; }))
        << cupsd.jobs();
    EXPECT_EQ(cupsd.printed(), "");
}

TEST_F(spool_test, AbortWithNothingPrintingIsRefused) {
    start();
    EXPECT_EQ(code_of(send({.code = 1})), 0x13);
}

TEST_F(spool_test, FailingPrinterKeepsTheJobAndRetries) {
    // Fails until the test lets it succeed; every attempt is counted.
    std::string ok = tree.path("ok").string(), tries = tree.path("tries").string();
    cfg.printers[1] = "command:echo t >> '" + tries + "'; [ -e '" + ok + "' ] || exit 1; cat >> '" +
                      tree.path("lpt1.out").string() + "'";
    start();
    spool(ws1, {.name = "A", .days = 0xFF}, "a");
    spool(ws1, {.name = "B", .days = 0xFF}, "b");
    ASSERT_TRUE(eventually([&] { return tree.read_file("tries").size() >= 4; }));
    auto q = eng->queue(1);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].name, "A           ");
    tree.write_file("ok", "");
    // The command took the job before it failed, and what it printed of it stays: the print
    // again starts on a new page.
    EXPECT_TRUE(
        printed_is("\x0C"
                   "a\x0C"
                   "b\x0C"));
}

// A spool file that is there but cannot be opened (here a link, which the engine never
// follows; out of descriptors alike) is no printed job: it stays queued, the printer says why.
TEST_F(spool_test, ASpoolFileThatCannotBeOpenedStaysQueued) {
    gate_printer(1, "lpt1.out");
    start();
    spool(ws1, {.name = "A", .days = 0xFF}, "a");
    spool(ws1, {.name = "B", .days = 0xFF}, "b");
    auto data = tree.path("spool") / ws1.user / "B";
    std::filesystem::rename(data, data.string() + ".kept");
    std::filesystem::create_symlink(data.string() + ".kept", data);
    open_gate();
    ASSERT_TRUE(eventually([&] {
        auto p = eng->printers();
        return !p.empty() && p[0].state == "failing";
    }));
    EXPECT_EQ(eng->printers()[0].error, "the spool file cannot be opened: Too many levels of symbolic links");
    auto q = eng->queue(1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].name, "B           ");
    std::filesystem::remove(data);
    std::filesystem::rename(data.string() + ".kept", data);
    EXPECT_TRUE(printed_is("a\x0C" "b\x0C"));
}

// Each failure doubles the rest before the next try, up to the longest; the state and its
// cause are there for the operator, and the log has one line for the change.
TEST_F(spool_test, AFailingPrinterRestsLongerAfterEachFailure) {
    std::string tries = tree.path("tries").string();
    cfg.printers[1] = "command:date +%s%N >> '" + tries + "'; exit 3";
    cfg.first_retry = std::chrono::milliseconds(50);
    cfg.last_retry = std::chrono::milliseconds(200);
    start();
    spool(ws1, {.name = "A", .days = 0xFF}, "a");
    std::vector<long long> at;
    ASSERT_TRUE(eventually([&] {
        at.clear();
        std::istringstream in(tree.read_file("tries"));
        for (long long t; in >> t;) at.push_back(t);
        return at.size() >= 6;
    }));
    // Rests of 50, 100, 200, 200 and 200 ms at the least; without growth five would take 250.
    EXPECT_GE(at[5] - at[0], 750'000'000LL) << "tries came too fast";
    auto p = eng->printers();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].state, "failing");
    EXPECT_EQ(p[0].error, "the command exited with status 3");
    EXPECT_EQ(p[0].since.substr(0, 10), "1989-01-05");
    EXPECT_EQ(p[1].state, "idle");
    EXPECT_EQ(log_with("failed on job").size(), 1u);
    // The job kept its place through it all.
    cfg.printers[1] = "file:" + tree.path("lpt1.out").string();
    restart();
    EXPECT_TRUE(printed_is("a\x0C"));
}

TEST_F(spool_test, NoticesAtStartAndCompletionReachTheOriginNode) {
    start();
    spool(ws1, {.name = "N.TXT", .flags = 0x05, .days = 0xFF}, "n");
    ASSERT_TRUE(eventually([&] { return eng->notices("WS1").size() == 2; }));
    auto n = eng->notices("WS1");
    EXPECT_EQ(n[0].kind, 1);
    EXPECT_EQ(n[1].kind, 4);
    EXPECT_EQ(n[1].user, "CLERK");
    EXPECT_EQ(n[1].name, "N       .TXT");
    EXPECT_EQ(n[1].lpt, 1);
    EXPECT_EQ(n[1].when.substr(0, 10), "1989-01-05");
    EXPECT_TRUE(eng->notices("WS2").empty());
}

TEST_F(spool_test, RequiredAnswerHoldsTheJobUntilAnswered) {
    start();
    spool(ws1, {.name = "ASK", .flags = 0x06, .days = 0xFF}, "ask");
    spool(ws1, {.name = "OTHER", .flags = 0x00, .days = 0xFF}, "other");
    // The held job lets the next one print.
    EXPECT_TRUE(printed_is("other\x0C"));
    auto q = eng->queue(1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].state, "answer");
    auto n = eng->notices("WS1");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].kind, 2);
    EXPECT_FALSE(n[0].answered);
    EXPECT_EQ(code_of(eng->release(q[0].id)), 0x16);
    ASSERT_EQ(eng->answer(q[0].id), 0);
    EXPECT_TRUE(printed_is("other\x0C" "ask\x0C"));
    ASSERT_TRUE(eventually([&] { return eng->notices("WS1").size() == 2; }));
    n = eng->notices("WS1");
    EXPECT_TRUE(n[0].answered);
    EXPECT_EQ(n[1].kind, 4);
}

}  // namespace
}  // namespace velna::spool::testing
