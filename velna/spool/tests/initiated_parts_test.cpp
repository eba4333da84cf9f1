// Captures into an initiated file: each goes in whole at its end as the file's next part, with
// the engine answering meanwhile; one cut off is kept as a file of its own; the parts go with
// their file; a database from before parts keeps its initiated files.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>

#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

// Holds the next capture end at its start until released.
class end_hold {
public:
    void arm() { armed_ = true; }
    void at(const std::string& point) {
        if (point != "capture end" || !armed_.exchange(false)) return;
        std::unique_lock lk(mu_);
        held_ = true;
        cv_.notify_all();
        cv_.wait(lk, [&] { return released_; });
    }
    bool held() {
        std::lock_guard g(mu_);
        return held_;
    }
    void release() {
        std::lock_guard g(mu_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::atomic<bool> armed_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false, released_ = false;
};

std::vector<std::string> user_folder(const platform::testing::temp_tree& tree,
                                     const std::string& user) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tree.path("spool/" + user)))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(spool_test, AnEndInProgressLeavesTheEngineAnsweringAndOtherCapturesGoingIn) {
    end_hold hold;
    cfg.test_point = [&](const std::string& point) { hold.at(point); };
    gate_printer(1, "lpt1.out");
    start();
    spool(boss, {.name = "BOSS.TXT", .days = 0xFF}, "boss");
    ASSERT_EQ(send({.code = 0, .name = "BOTH.PRN", .flags = 0x04}), 0);
    std::uint64_t first = open_capture(ws1);
    put(first, "first ");
    hold.arm();
    auto ending = std::async(std::launch::async, [&] { return eng->capture_end(first); });
    ASSERT_TRUE(eventually([&] { return hold.held(); }));
    // Each answered on a thread of its own; a call that waited for the held end would never be.
    auto answered = [&](auto call) {
        auto done = std::async(std::launch::async, call);
        bool in_time = eventually(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        if (!in_time) hold.release();
        done.wait();
        return in_time;
    };
    std::size_t queued = 0, listed = 0;
    std::uint64_t second = 0;
    std::uint16_t second_end = 0xFFFF;
    EXPECT_TRUE(answered([&] { queued = eng->queue(1).size(); })) << "the queue";
    EXPECT_TRUE(answered([&] { eng->notices("WS2"); })) << "the notices";
    EXPECT_TRUE(answered([&] { listed = files(boss).size(); })) << "a list request";
    EXPECT_TRUE(answered([&] {
        eng->capture_open(ws1, second);
        eng->capture_write(second, to_bytes("second "));
        second_end = eng->capture_end(second);
    })) << "another capture into the same file";
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(listed, 1u);
    EXPECT_EQ(second_end, 0);
    hold.release();
    EXPECT_EQ(ending.get(), 0);
    ASSERT_EQ(send({.code = 2}), 0);
    open_gate();
    EXPECT_TRUE(
        printed_is("boss\x0C"
                   "second first \x0C"))
        << "whole, in the order they ended:\n"
        << printed();
}

TEST_F(spool_test, AFileOfPartsPrintedFromABlockReadsOnAcrossThem) {
    gate_printer(1, "lpt1.out");
    start();
    ASSERT_EQ(send({.code = 0, .name = "PARTS.PRN", .flags = 0x0C, .days = 0xFF}), 0);
    std::string a(700, 'a'), b(300, 'b'), c(600, 'c');
    print(ws1, a);
    print(ws1, b);
    print(ws1, c);
    ASSERT_EQ(send({.code = 2}), 0);
    // Block 1 starts inside the first part; the print runs on through the other two.
    ASSERT_EQ(
        send({.code = 4, .name = "PARTS.PRN", .flags = 1, .days = 0, .text = to_bytes("CLERK   ")}),
        0);
    auto q = eng->queue(1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].size, 1600u);
    open_gate();
    EXPECT_TRUE(printed_is((a + b + c).substr(512) + "\x0C")) << printed();
}

TEST_F(spool_test, ACaptureForAnInitiatedFileThatIsCutOffIsKeptAsAFileOfItsOwn) {
    start();
    ASSERT_EQ(send({.code = 0, .name = "BOTH.PRN", .flags = 0x0C, .days = 0xFF}), 0);
    print(ws1, "whole ");
    std::uint64_t cut = open_capture(ws1);
    put(cut, "cut off");
    eng->capture_cut(cut);
    ASSERT_EQ(send({.code = 2}), 0);
    std::vector<std::string> names;
    for (auto& e : files(ws1)) names.push_back(entry_name(e));
    EXPECT_EQ(names, (std::vector<std::string>{"BOTH    PRN", "PRNT--01   "}));
    auto n = eng->notices("WS1");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].kind, 8);
    EXPECT_EQ(n[0].name, "PRNT--01    ");
    restart();
    ASSERT_EQ(send({.code = 4, .name = "BOTH.PRN", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    ASSERT_TRUE(printed_is("whole \x0C"));
    ASSERT_EQ(send({.code = 4, .name = "PRNT--01", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    EXPECT_TRUE(
        printed_is("whole \x0C"
                   "cut off\x0C"))
        << printed();
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    // A file's parts go with it.
    ASSERT_EQ(send({.code = 3, .name = "BOTH.PRN", .text = to_bytes("CLERK   ")}), 0);
    ASSERT_EQ(send({.code = 3, .name = "PRNT--01", .text = to_bytes("CLERK   ")}), 0);
    EXPECT_TRUE(user_folder(tree, "CLERK").empty()) << user_folder(tree, "CLERK").front();
}

// A name a user gives is never the name of a part's data.
TEST_F(spool_test, AUserFileNamedLikeACaptureLeavesThePartsAlone) {
    start();
    ASSERT_EQ(send({.code = 0, .name = "BOTH.PRN", .flags = 0x0C, .days = 0xFF}), 0);
    print(ws1, "kept");
    ASSERT_EQ(send({.code = 2}), 0);
    spool(ws1, {.name = "~0000001", .flags = 0x0C, .days = 0xFF}, "other");
    ASSERT_EQ(send({.code = 4, .name = "BOTH.PRN", .flags = 0, .text = to_bytes("CLERK   ")}), 0);
    EXPECT_TRUE(printed_is("kept\x0C")) << printed();
}

// The tables as the engine kept them before initiated files had parts.
const char* const version_2[] = {
    "CREATE TABLE spool_file(id INTEGER PRIMARY KEY, owner TEXT NOT NULL, name TEXT NOT NULL,"
    " origin_node TEXT NOT NULL, lpt INTEGER NOT NULL, open INTEGER NOT NULL,"
    " automatic INTEGER NOT NULL, flags INTEGER NOT NULL, days INTEGER NOT NULL, text BLOB,"
    " test_count INTEGER NOT NULL, created TEXT NOT NULL, printed TEXT NOT NULL,"
    " size INTEGER NOT NULL, superseded INTEGER NOT NULL, UNIQUE(owner, name))",
    "CREATE TABLE job(id INTEGER PRIMARY KEY, lpt INTEGER NOT NULL, rank INTEGER NOT NULL,"
    " file_id INTEGER NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL,"
    " start_block INTEGER NOT NULL, state TEXT NOT NULL, test_count INTEGER NOT NULL,"
    " started INTEGER NOT NULL, answered INTEGER NOT NULL, created TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE template(node TEXT NOT NULL, user TEXT NOT NULL, lpt INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, days INTEGER NOT NULL, name TEXT NOT NULL, text BLOB,"
    " test_count INTEGER NOT NULL, PRIMARY KEY(node, user, lpt))",
    "CREATE TABLE notice(id INTEGER PRIMARY KEY, node TEXT NOT NULL, job INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, user TEXT NOT NULL, name TEXT NOT NULL, lpt INTEGER NOT NULL,"
    " at TEXT NOT NULL, answered INTEGER NOT NULL)",
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "INSERT INTO meta VALUES('next_job', 1)",
    // An initiated file that a capture went into, copied whole into its own data file.
    "INSERT INTO spool_file VALUES(1, 'CLERK', 'OLD     PRN', 'WS1', 1, 1, 0, 4, 255, NULL, 0,"
    " '1989-01-04 10:00:00', '', 0, 0)",
    "PRAGMA user_version=2",
};

TEST_F(spool_test, AnInitiatedFileFromBeforePartsTakesMoreCaptures) {
    std::filesystem::create_directories(tree.path("spool/CLERK"));
    std::filesystem::permissions(tree.path("spool"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    tree.write_file("spool/CLERK/OLD.PRN", "before ");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(tree.path("spool/spool.db").c_str(), &db), SQLITE_OK);
        for (const char* s : version_2)
            ASSERT_EQ(sqlite3_exec(db, s, nullptr, nullptr, nullptr), SQLITE_OK) << s;
        sqlite3_close_v2(db);
    }
    ::chmod(tree.path("spool/spool.db").c_str(), 0600);
    start();
    EXPECT_EQ(code_of(send({.code = 0})), 0x18) << "still initiated";
    print(ws1, "after");
    ASSERT_EQ(send({.code = 2}), 0);
    EXPECT_TRUE(printed_is("before after\x0C")) << printed();
}

}  // namespace
}  // namespace velna::spool::testing
