// State across a restart and a kill -9: queues, open and stored files, templates, notices;
// a job cut off at the printer prints again whole, once; a damaged database is never emptied.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

TEST_F(spool_test, RestartKeepsQueueOpenFilesTemplatesAndIds) {
    cfg.printers[1] = "command:cat > /dev/null; exit 1";
    start();
    spool(ws1, {.name = "A", .days = 0xFF}, "a");
    spool(ws1, {.name = "B", .days = 0xFF}, "b");
    spool(ws1, {.name = "C", .days = 0xFF}, "c");
    ASSERT_EQ(send(ws2, {.code = 0, .name = "OPEN", .flags = 0x24}), 0);
    print(ws2, "part one ");
    bytes text = to_bytes("T:");
    text.resize(64, 0);
    ASSERT_EQ(send(boss, {.code = 6, .flags = 0x20, .text = text}), 0);
    std::vector<std::uint16_t> before;
    for (auto& j : eng->queue(1)) before.push_back(j.id);
    ASSERT_EQ(before.size(), 3u);
    eng->stop();
    eng.reset();
    gate_printer(1, "lpt1.out");
    start();
    std::vector<std::uint16_t> after;
    for (auto& j : eng->queue(1)) after.push_back(j.id);
    EXPECT_EQ(after, before);
    EXPECT_EQ(code_of(send(ws2, {.code = 0})), 0x18);
    print(ws2, "part two");
    ASSERT_EQ(send(ws2, {.code = 2}), 0);
    print(boss, "boss");
    open_gate();
    EXPECT_TRUE(printed_is("a\x0C" "b\x0C" "c\x0C" "part one part two" "T:boss")) << printed();
}

// The printer command of the killed engine is ended with it: it never takes the cut print for
// a whole one, and only the print after the restart reaches paper.
TEST_F(spool_test, KilledMidPrintPrintsTheJobAgainWholeOnce) {
    std::string started = tree.path("started").string(), ended = tree.path("ended").string();
    cfg.printers[1] = "command:echo $$ > '" + started + "'; while [ ! -e '" + gate() +
                      "' ]; do sleep 0.01; done; cat > /dev/null; touch '" + ended + "'";
    // More than the command's pipe and socket hold: the engine dies in the middle of the job.
    std::string data(4 << 20, 'k');
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto e = engine::open(cfg, error);
        if (!e) _exit(2);
        bytes b = block_of({.code = 0, .name = "KILL.TXT", .flags = 0x04, .days = 0xFF});
        e->request(ws1, b);
        std::uint64_t id = 0;
        e->capture_open(ws1, id);
        e->capture_write(id, to_bytes(data));
        e->capture_end(id);
        bytes t = block_of({.code = 2});
        e->request(ws1, t);
        for (;;) pause();
    }
    ASSERT_TRUE(eventually([&] { return tree.read_file("started").find('\n') != std::string::npos; }));
    pid_t command = std::atoi(tree.read_file("started").c_str());
    ASSERT_GT(command, 0);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(eventually([&] { return ::kill(command, 0) != 0; })) << "the printer command outlived its engine";
    open_gate();
    EXPECT_FALSE(tree.exists("ended"));
    cfg.printers[1] = "file:" + tree.path("lpt1.out").string();
    start();
    EXPECT_TRUE(printed_is(data + "\x0C"));
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    // Printed and recorded: nothing is left to print again.
    restart();
    EXPECT_TRUE(eng->queue(1).empty());
    EXPECT_EQ(files(ws1)[0][31], 5);
}

// A capture whose end never came is never printed: after the restart it is a stored file,
// and its node is told.
TEST_F(spool_test, KilledWhileCapturingKeepsWhatArrivedUnprinted) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto e = engine::open(cfg, error);
        if (!e) _exit(2);
        std::uint64_t id = 0;
        e->capture_open(ws1, id);
        e->capture_write(id, to_bytes("arrived"));
        tree.write_file("written", "");
        for (;;) pause();
    }
    ASSERT_TRUE(eventually([&] { return tree.exists("written"); }));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    start();
    EXPECT_TRUE(eng->queue(1).empty());
    auto f = files(ws1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(entry_name(f[0]), "PRNT--01   ");
    EXPECT_EQ(f[0][31], 0) << "never printed";
    auto n = eng->notices("WS1");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].kind, 8);
    EXPECT_EQ(n[0].name, "PRNT--01    ");
    // Its user may still print it whole.
    ASSERT_EQ(send({.code = 4, .name = "PRNT--01", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    EXPECT_TRUE(printed_is("arrived\x0C"));
}

TEST_F(spool_test, ASecondEngineOnOneSpoolDirectoryIsRefused) {
    start();
    std::string error;
    EXPECT_FALSE(engine::open(cfg, error));
    EXPECT_NE(error.find(cfg.spool_dir), std::string::npos) << error;
    restart();
}

TEST_F(spool_test, DamagedDatabaseStopsTheOpenAndIsLeftAlone) {
    std::filesystem::create_directories(cfg.spool_dir);
    std::string junk(4096, 'j');
    tree.write_file("spool/spool.db", junk);
    std::string error;
    EXPECT_FALSE(engine::open(cfg, error));
    EXPECT_NE(error.find(tree.path("spool/spool.db").string()), std::string::npos) << error;
    EXPECT_EQ(tree.read_file("spool/spool.db"), junk);
}

}  // namespace
}  // namespace velna::spool::testing
