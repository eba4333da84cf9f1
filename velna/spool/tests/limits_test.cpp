// Where the spool's limits are met and its files go missing: a print refused at its open for
// want of a name or of room, said once per user and cause until it clears; an open that never
// prints leaves what was there; a job whose data has gone is lost, never printed; a database
// that is gone beside its data stops the engine unless told to adopt the files; a print cut off
// at a file printer is taken back before it prints again.
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

TEST_F(spool_test, APrintWithoutANameIsRefusedAtItsOpenSaidOnceUntilNamesAreFree) {
    start();
    std::vector<std::uint64_t> held;
    for (int i = 0; i < 99; ++i) held.push_back(open_capture(ws1));
    std::uint64_t none = 0;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(code_of(eng->capture_open(ws1, none)), 0x28) << i;
    EXPECT_EQ(log_with("NO MORE FILES (28h)").size(), 1u) << "said once while it lasts";
    EXPECT_EQ(log_with("CLERK holds all 99 spool file names").size(), 1u);
    // Another user is not held by CLERK's names.
    EXPECT_EQ(eng->capture_open(boss, none), 0);
    EXPECT_EQ(eng->capture_end(none), 0);
    // A kept cut-off holds its name as a stored file: one more end frees a name only for a print.
    put(held[0], "cut");
    eng->capture_cut(held[0]);
    EXPECT_EQ(code_of(eng->capture_open(ws1, none)), 0x28);
    ASSERT_EQ(send({.code = 3, .name = "PRNT--01", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    std::uint64_t again = open_capture(ws1);
    EXPECT_EQ(
        log_with("captures of CLERK get spool file names again (12 refused meanwhile)").size(),
        1u);
    for (std::size_t i = 1; i < held.size(); ++i) ASSERT_EQ(eng->capture_end(held[i]), 0);
    ASSERT_EQ(eng->capture_end(again), 0);
}

// Each capture holds its place from its open, so one that opened is never refused at its end,
// and nothing else takes the place meanwhile.
TEST_F(spool_test, ACaptureHoldsItsQueuePlaceFromItsOpen) {
    gate_printer(1, "lpt1.out");
    start();
    std::vector<std::uint64_t> held;
    for (int i = 0; i < 254; ++i) {
        // Past 99 names a user has none left.
        origin o{"WS1", "U" + std::to_string(i / 90), 1};
        held.push_back(open_capture(o));
    }
    std::uint64_t none = 0;
    EXPECT_EQ(code_of(eng->capture_open(ws1, none)), 0x2A);
    EXPECT_EQ(log_with("PRINT QUE IS FULL OR CORRUPTED (2Ah)").size(), 1u);
    tree.write_file("drive_S/NOTE.TXT", "note");
    EXPECT_EQ(code_of(send({.code = 9, .flags = 0xFF, .text = to_bytes("S:\\NOTE.TXT")})), 0x2A);
    // Another printer's queue is its own.
    EXPECT_EQ(eng->capture_open({"WS1", "CLERK", 2}, none), 0);
    EXPECT_EQ(eng->capture_end(none), 0);
    for (std::size_t i = 0; i < held.size(); ++i) {
        put(held[i], "x");
        ASSERT_EQ(eng->capture_end(held[i]), 0) << i;
    }
    EXPECT_EQ(eng->queue(1).size(), 254u);
    open_gate();
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }, std::chrono::seconds(60)));
}

// A port opened and closed with nothing printed leaves nothing, and a template's stored file of
// the same name stays as it was until a print replaces it.
TEST_F(spool_test, AnOpenThatNeverPrintsLeavesWhatWasThere) {
    start();
    ASSERT_EQ(send({.code = 6, .name = "AUTO.LST", .days = 0xFF}), 0);
    print(ws1, "first");
    ASSERT_TRUE(printed_is("first\x0C"));
    std::uint64_t empty = open_capture(ws1);
    ASSERT_EQ(eng->capture_end(empty), 0);
    std::uint64_t cut = open_capture(ws1);
    eng->capture_cut(cut);
    auto f = files(ws1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(entry_name(f[0]), "AUTO    LST");
    EXPECT_EQ(tree.read_file("spool/CLERK/AUTO.LST"), "first");
    for (const auto& n : eng->notices("WS1")) EXPECT_NE(n.kind, 8) << "nothing was cut off";
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    print(ws1, "second");
    EXPECT_TRUE(
        printed_is("first\x0C"
                   "second\x0C"));
    f = files(ws1);
    ASSERT_EQ(f.size(), 1u) << "replaced by the print that came";
    EXPECT_EQ(entry_name(f[0]), "AUTO    LST");
    ASSERT_EQ(send({.code = 4, .name = "AUTO.LST", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    EXPECT_TRUE(
        printed_is("first\x0C"
                   "second\x0C"
                   "second\x0C"));
}

TEST_F(spool_test, AJobWhoseDataHasGoneIsLostNeverPrinted) {
    gate_printer(1, "lpt1.out");
    start();
    print(ws1, "kept");
    ASSERT_EQ(send({.code = 0, .name = "PARTS.PRN", .days = 0xFF}), 0);
    print(ws1, "part one ");
    print(ws1, "part two");
    ASSERT_EQ(send({.code = 2}), 0);
    print(ws1, "alone");
    // One part of the initiated file and the whole of the last print go.
    std::filesystem::remove(tree.path("spool/CLERK/part-0000001"));
    std::filesystem::remove(tree.path("spool/CLERK/PRNT--02"));
    open_gate();
    std::vector<std::string> lost;
    // The worker's log lines are written once it has let the engine's lock go: waited for too.
    ASSERT_TRUE(eventually([&] {
        lost.clear();
        for (const auto& n : eng->notices("WS1"))
            if (n.kind == 16) lost.push_back(n.name);
        return eng->queue(1).empty() && lost.size() == 2 && log_with("is lost").size() == 2;
    }));
    EXPECT_EQ(printed(), "kept\x0C");
    EXPECT_EQ(lost, (std::vector<std::string>{"PARTS   .PRN", "PRNT--02    "}));
    EXPECT_EQ(log_with("CLERK/part-0000001 is gone").size(), 1u);
    // Still stored, never marked printed, for its user to delete.
    for (const auto& e : files(ws1)) {
        if (entry_name(e) == "PARTS   PRN") {
            EXPECT_EQ(e[31], 0);
        }
    }
}

TEST_F(spool_test, ADeletedDatabaseBesideDataStopsTheOpenUnlessTheFilesAreAdopted) {
    start();
    ASSERT_EQ(send({.code = 0, .name = "REPORT.PRN", .days = 0xFF}), 0);
    print(ws1, "initiated ");
    std::uint64_t cut = open_capture(ws1);
    put(cut, "cut off");
    eng->capture_cut(cut);
    print(boss, "boss");
    ASSERT_TRUE(printed_is("boss\x0C"));
    eng->stop();
    eng.reset();
    for (const char* f : {"spool.db", "spool.db-wal", "spool.db-shm"})
        std::filesystem::remove(tree.path(std::string("spool/") + f));
    std::string error;
    EXPECT_FALSE(engine::open(cfg, error));
    EXPECT_NE(error.find(tree.path("spool/spool.db").string()), std::string::npos) << error;
    EXPECT_NE(error.find("holds 4 spool data files"), std::string::npos) << error;
    EXPECT_NE(error.find("--adopt-spool"), std::string::npos) << error;
    // Refused twice alike: the refusal made nothing that would hide the data next time.
    EXPECT_FALSE(engine::open(cfg, error));

    cfg.adopt_files = true;
    start();
    EXPECT_TRUE(eng->queue(1).empty()) << "nothing is queued";
    std::vector<std::string> names;
    for (const auto& e : files(ws1, true)) names.push_back(entry_owner(e) + entry_name(e));
    std::sort(names.begin(), names.end());
    // The initiated file's own data was empty (its print is a part): nothing to keep of it.
    EXPECT_EQ(names, (std::vector<std::string>{"BOSS    PRNT--01   ", "CLERK   PRNT--01   ",
                                               "CLERK   PRNT--02   "}));
    EXPECT_FALSE(tree.exists("spool/CLERK/REPORT.PRN"));
    EXPECT_EQ(log_with("adopted as stored files of CLERK").size(), 1u);
    // A part's data keeps its place, and parts made from now on never take its name.
    ASSERT_EQ(send({.code = 0, .name = "NEW.PRN"}), 0);
    print(ws1, "new part");
    ASSERT_EQ(send({.code = 2}), 0);
    ASSERT_TRUE(
        printed_is("boss\x0C"
                   "new part\x0C"));
    ASSERT_EQ(send({.code = 4, .name = "PRNT--01", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    ASSERT_EQ(send({.code = 4, .name = "PRNT--02", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    EXPECT_TRUE(
        printed_is("boss\x0C"
                   "new part\x0C"
                   "initiated \x0C"
                   "cut off\x0C"))
        << printed();
    cfg.adopt_files = false;
    restart();
}

// The engine is killed while its file printer has part of a job: the job prints again whole,
// and the part it had is taken back first, so the printer's file holds each job once.
TEST_F(spool_test, AJobCutOffAtAFilePrinterIsTakenBackBeforeItPrintsAgain) {
    std::string whole(3 << 20, 'w');
    for (std::size_t i = 0; i < whole.size(); i += 1000)
        whole[i] = static_cast<char>('0' + i / 1000 % 10);
    start();
    print(ws1, "before\r\n");
    ASSERT_TRUE(printed_is("before\r\n\x0C"));
    eng->stop();
    eng.reset();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        cfg.log = nullptr;
        cfg.test_point = [&](const std::string& point) {
            if (point != "piece printed") return;
            if (write(ready[1], "p", 1) != 1) _exit(2);
            for (;;) pause();
        };
        std::string error;
        auto e = engine::open(cfg, error);
        if (!e) _exit(2);
        std::uint64_t id = 0;
        e->capture_open(ws1, id);
        e->capture_write(id, to_bytes(whole));
        e->capture_end(id);
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_GT(printed().size(), std::string("before\r\n\x0C").size()) << "cut off at the printer";
    start();
    EXPECT_TRUE(printed_is("before\r\n\x0C" + whole + "\x0C"));
    EXPECT_EQ(log_with("taken back from").size(), 1u);
}

// The database on a disk that is full: every capture is refused with 3Dh at its open, one line
// says so while it lasts, and one more when changes are stored again, with the count.
TEST_F(spool_test, ADatabaseThatCannotGrowIsSaidOnceWithACountWhenItClears) {
    std::filesystem::create_directories(tree.path("spool"));
    if (::mount("tmpfs", tree.path("spool").c_str(), "tmpfs", 0, "size=512k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct unmount {
        std::string at;
        ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } later{tree.path("spool").string()};
    start();
    print(ws1, "fits");
    std::string filler = tree.path("spool/filler").string();
    {
        std::string block(4096, 'f');
        FILE* out = std::fopen(filler.c_str(), "w");
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
        }
        std::fclose(out);
    }
    int refused = 0;
    for (int i = 0; i < 28; ++i) {
        std::uint64_t id = 0;
        std::uint16_t w = eng->capture_open({"WS1", "U" + std::to_string(i), 1}, id);
        if (w == 0) {
            eng->capture_end(id);
            continue;
        }
        EXPECT_EQ(code_of(w), 0x3D) << i;
        ++refused;
    }
    ASSERT_GT(refused, 20);
    EXPECT_EQ(log_with("spool state:").size(), 1u) << "one line while the disk is full";
    EXPECT_LE(log_with("refused at their open").size(), 1u);
    std::filesystem::remove(filler);
    print(ws1, "again");
    auto cleared = log_with("changes are stored again");
    ASSERT_EQ(cleared.size(), 1u);
    // Every refusal counted, the writes the printer's worker tried meanwhile too.
    auto count = std::stoi(cleared[0].substr(cleared[0].find('(') + 1));
    EXPECT_GE(count, refused) << cleared[0];
}

}  // namespace
}  // namespace velna::spool::testing
