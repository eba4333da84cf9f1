// The sharing attribute of a governed drive's file arbitrates its opens, across instances that
// stand for processes (each has its own locks, as a process would): one open (0), one updater
// freed on its close (1) or on every close (7), record locks (2, 3), a waiting update (4), DOS
// file sharing (5, 6, 8, 9); a private subdirectory takes the open elsewhere.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/testing/killed_child.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;
namespace vw = platform::velna_wire;

constexpr int ok = 1;
constexpr int busy = -err::sharing_violation;
constexpr int locked = -err::lock_violation;

struct dos_sharing : ::testing::Test {
    platform::testing::temp_tree tree;
    // What the superstation answers for each file of C:, by its DOS path; 6 for the rest.
    std::map<std::string, vw::access_answer> answers;
    // Called before each retry of an instance, by the instance's name ('a', 'b', 'c').
    std::function<void(char who, int attempt)> on_retry = [](char, int) {};
    std::map<char, int> retried;

    void SetUp() override {
        tree.write_file("drive_C/SHARED.DAT", "0123456789abcdefghijklmnopqrstuvwxyz");
    }

    std::unique_ptr<dos_services> instance(char who) {
        platform::dos_config c = tree.config();
        c.governed_drives = {'C'};
        c.access_cache_ms = 0;
        c.ask_access = [this](const vw::access_query& q) {
            auto it = answers.find(q.path);
            return it == answers.end() ? vw::access_answer{} : it->second;
        };
        c.before_retry = [this, who](int attempt) {
            ++retried[who];
            on_retry(who, attempt);
        };
        return std::make_unique<dos_services>(c);
    }
    void share_as(std::uint8_t attribute, std::uint8_t lock_timeout = 0) {
        answers["C:\\SHARED.DAT"] = {0, attribute, lock_timeout, ""};
    }
    static int outcome(int h) { return h >= 0 ? ok : h; }

    std::unique_ptr<dos_services> a = instance('a'), b = instance('b'), c = instance('c');
};

TEST_F(dos_sharing, each_code_lets_a_second_process_open_or_not) {
    const struct {
        std::uint8_t code;
        int held, asked, expect;
    } cases[] = {
        {0, 0, 0, busy}, {0, 0, 2, busy}, {0, 2, 0, busy},                   // one open at a time
        {1, 2, 0, ok},   {1, 0, 2, ok},   {1, 2, 2, busy}, {1, 2, 1, busy},  // one updater
        {7, 2, 0, ok},   {7, 0, 2, ok},   {7, 1, 2, busy}, {2, 2, 2, ok},   {2, 0, 2, ok},
        {3, 2, 2, ok},   {3, 1, 0, ok},                     // shared; ranges lock
        {4, 0, 0, ok},   {4, 0, 2, busy}, {4, 2, 0, busy},  // waits, then gives up
        {6, 0, 0, ok},   {6, 0, 2, busy}, {6, 2, 0, busy},  // DOS file sharing
        {5, 0, 2, busy}, {8, 2, 0, busy}, {9, 0, 0, ok},   {9, 0, 2, busy}, {9, 2, 2, busy},
    };
    for (const auto& t : cases) {
        share_as(t.code, 2);
        retried.clear();
        int h = a->open("C:\\SHARED.DAT", t.held);
        ASSERT_GE(h, 0) << "code " << int(t.code);
        int g = b->open("C:\\SHARED.DAT", t.asked);
        EXPECT_EQ(outcome(g), t.expect)
            << "code " << int(t.code) << " held " << t.held << " asked " << t.asked;
        EXPECT_EQ(retried['b'], t.code == 4 && t.expect == busy ? 2 : 0) << "code " << int(t.code);
        if (g >= 0) b->close(g);
        a->close(h);
        g = b->open("C:\\SHARED.DAT", t.asked);
        EXPECT_GE(g, 0) << "code " << int(t.code) << ": free again once closed";
        b->close(g);
    }
}

TEST_F(dos_sharing, the_update_right_is_freed_when_its_holder_closes_1_or_every_open_is_closed_7) {
    for (std::uint8_t code : {1, 7}) {
        share_as(code);
        int reader = a->open("C:\\SHARED.DAT", 0);
        int updater = b->open("C:\\SHARED.DAT", 2);
        ASSERT_GE(reader, 0);
        ASSERT_GE(updater, 0);
        int again = b->open("C:\\SHARED.DAT", 1);
        EXPECT_GE(again, 0) << "the updater's own process opens it as it likes";
        b->close(again);
        b->close(updater);
        int next = c->open("C:\\SHARED.DAT", 2);
        EXPECT_EQ(outcome(next), code == 1 ? ok : busy)
            << "code " << int(code) << ", the reader still open";
        if (next >= 0) c->close(next);
        a->close(reader);
        next = c->open("C:\\SHARED.DAT", 2);
        EXPECT_GE(next, 0) << "code " << int(code) << ": every open closed";
        int beside = b->open("C:\\SHARED.DAT", 0);
        EXPECT_GE(beside, 0) << "code " << int(code) << ": a reader beside the new updater";
        b->close(beside);
        c->close(next);
    }
}

TEST_F(dos_sharing,
       under_7_the_first_updater_may_update_again_until_the_file_has_been_closed_by_all) {
    share_as(7);
    int reader = a->open("C:\\SHARED.DAT", 0);
    int updater = b->open("C:\\SHARED.DAT", 2);
    ASSERT_GE(updater, 0);
    b->close(updater);
    updater = b->open("C:\\SHARED.DAT", 2);
    EXPECT_GE(updater, 0) << "the right is still its own";
    b->close(updater);
    // Readers come and go; the file never closes, so the right stays taken.
    int late = c->open("C:\\SHARED.DAT", 0);
    a->close(reader);
    EXPECT_EQ(a->open("C:\\SHARED.DAT", 2), busy);
    c->close(late);
    updater = a->open("C:\\SHARED.DAT", 2);
    EXPECT_GE(updater, 0) << "a new session of the file";
    EXPECT_EQ(b->open("C:\\SHARED.DAT", 2), busy) << "the old right is gone, the new one held";
    a->close(updater);
}

TEST_F(dos_sharing, a_killed_updater_leaves_the_file_free) {
    share_as(7);
    int reader = a->open("C:\\SHARED.DAT", 0);
    ASSERT_GE(reader, 0);
    platform::testing::holding_child child(
        [&] { return instance('k').release()->open("C:\\SHARED.DAT", 2) >= 0; });
    EXPECT_TRUE(child.holds());
    EXPECT_EQ(b->open("C:\\SHARED.DAT", 2), busy);
    child.kill();
    int h = b->open("C:\\SHARED.DAT", 2);
    EXPECT_GE(h, 0) << "its locks died with it";
    b->close(h);
    a->close(reader);
}

TEST_F(dos_sharing, under_4_an_update_waits_for_the_readers_and_holds_others_off_as_long) {
    share_as(4, 5);
    int reader = a->open("C:\\SHARED.DAT", 0);
    ASSERT_GE(reader, 0);
    // The reader closes between the second and the third try.
    on_retry = [&](char who, int attempt) {
        if (who == 'b' && attempt == 2) a->close(reader);
    };
    int updater = b->open("C:\\SHARED.DAT", 2);
    EXPECT_GE(updater, 0);
    EXPECT_EQ(retried['b'], 2);
    // While it holds the file, a reader waits the same way, and gives up after 5 retries.
    on_retry = [](char, int) {};
    EXPECT_EQ(c->open("C:\\SHARED.DAT", 0), busy);
    EXPECT_EQ(retried['c'], 5);
    on_retry = [&](char who, int attempt) {
        if (who == 'c' && attempt == 4) b->close(updater);
    };
    int late = c->open("C:\\SHARED.DAT", 0);
    EXPECT_GE(late, 0) << "the updater closed within its retries";
    c->close(late);
}

TEST_F(dos_sharing,
       under_2_a_range_read_is_locked_until_its_reader_reads_another_writes_or_closes) {
    share_as(2, 3);
    char buf[16];
    int h = a->open("C:\\SHARED.DAT", 2);
    int g = b->open("C:\\SHARED.DAT", 2);
    ASSERT_GE(h, 0);
    ASSERT_GE(g, 0);
    EXPECT_EQ(a->read(h, buf, 10), 10);
    EXPECT_EQ(b->seek(g, 5, 0), 5);
    EXPECT_EQ(b->read(g, buf, 10), locked) << "after 3 retries";
    EXPECT_EQ(retried['b'], 3);
    EXPECT_EQ(b->seek(g, 10, 0), 10);
    EXPECT_EQ(b->read(g, buf, 10), 10) << "the next range is free";
    // a reads another range between b's tries: b gets the first one then.
    on_retry = [&](char who, int attempt) {
        if (who != 'b' || attempt != 1) return;
        a->seek(h, 25, 0);
        a->read(h, buf, 5);
    };
    retried.clear();
    b->seek(g, 0, 0);
    EXPECT_EQ(b->read(g, buf, 10), 10);
    EXPECT_EQ(retried['b'], 1);
    // b holds 0..9 now: a writer waits on it as a reader would.
    on_retry = [](char, int) {};
    EXPECT_EQ(a->seek(h, 0, 0), 0);
    EXPECT_EQ(a->write(h, "XX", 2), locked);
    EXPECT_EQ(b->seek(g, 2, 0), 2);
    EXPECT_EQ(b->write(g, "YY", 2), 2) << "b's own range, and its write lets it go";
    EXPECT_EQ(a->seek(h, 0, 0), 0);
    EXPECT_EQ(a->write(h, "XX", 2), 2);
    // A close lets go too.
    EXPECT_EQ(a->read(h, buf, 4), 4);
    EXPECT_EQ(b->seek(g, 2, 0), 2);
    EXPECT_EQ(b->read(g, buf, 2), locked);
    a->close(h);
    EXPECT_EQ(b->seek(g, 2, 0), 2);
    EXPECT_EQ(b->read(g, buf, 2), 2);
    b->close(g);
    EXPECT_EQ(tree.read_file("drive_C/SHARED.DAT").substr(0, 4), "XXYY");
}

TEST_F(dos_sharing,
       ranges_of_one_process_never_conflict_and_stay_locked_while_one_handle_needs_them) {
    share_as(2);
    char buf[16];
    int first = a->open("C:\\SHARED.DAT", 0);
    int second = a->open("C:\\SHARED.DAT", 0);
    int other = b->open("C:\\SHARED.DAT", 0);
    EXPECT_EQ(a->read(first, buf, 10), 10);
    EXPECT_EQ(a->read(second, buf, 10), 10) << "the same range, the same process";
    a->close(first);
    EXPECT_EQ(b->read(other, buf, 4), locked) << "the second handle still holds 0..9";
    EXPECT_EQ(a->read(second, buf, 4), 4);  // 10..13 now
    b->seek(other, 0, 0);
    EXPECT_EQ(b->read(other, buf, 10), 10);
    a->close(second);
    b->close(other);
}

TEST_F(dos_sharing, under_3_writes_need_a_range_the_writer_locked) {
    share_as(3, 2);
    char buf[16];
    int h = a->open("C:\\SHARED.DAT", 2);
    int g = b->open("C:\\SHARED.DAT", 2);
    EXPECT_EQ(a->write(h, "AB", 2), locked) << "nothing locked";
    EXPECT_EQ(a->lock(h, 0, 0, 10), 0);
    EXPECT_EQ(a->lock(h, 0, 5, 10), locked) << "overlaps its own lock";
    a->seek(h, 0, 0);
    EXPECT_EQ(a->write(h, "AB", 2), 2);
    a->seek(h, 8, 0);
    EXPECT_EQ(a->write(h, "CDEF", 4), locked) << "runs past the locked range";
    EXPECT_EQ(b->lock(g, 0, 4, 2), locked) << "after 2 retries";
    EXPECT_EQ(retried['b'], 2);
    EXPECT_EQ(b->read(g, buf, 4), locked) << "a reader is held off the range too";
    EXPECT_EQ(b->seek(g, 10, 0), 10);
    EXPECT_EQ(b->read(g, buf, 4), 4) << "but not off the rest";
    EXPECT_EQ(a->lock(h, 1, 0, 5), locked) << "an unlock names a locked range exactly";
    on_retry = [&](char who, int) {
        if (who == 'b') a->lock(h, 1, 0, 10);
    };
    EXPECT_EQ(b->lock(g, 0, 4, 2), 0) << "free once a unlocked it";
    b->seek(g, 4, 0);
    EXPECT_EQ(b->write(g, "ZZ", 2), 2);
    EXPECT_EQ(b->lock(g, 0, 20, 0), -err::invalid_function);
    a->close(h);
    b->close(g);
    EXPECT_EQ(tree.read_file("drive_C/SHARED.DAT").substr(0, 8), "AB23ZZ67");
}

TEST_F(dos_sharing, a_create_never_empties_a_file_held_elsewhere_whatever_its_code) {
    for (std::uint8_t code : {1, 2, 3, 7}) {
        share_as(code);
        int h = a->open("C:\\SHARED.DAT", 0);
        ASSERT_GE(h, 0);
        EXPECT_EQ(b->create("C:\\SHARED.DAT", 0), busy) << "code " << int(code);
        EXPECT_EQ(tree.read_file("drive_C/SHARED.DAT").size(), 36u);
        a->close(h);
    }
}

TEST_F(dos_sharing, a_private_subdirectory_takes_open_create_delete_and_replacement_there) {
    std::filesystem::create_directories(tree.drive('C') / "PRIV/CLERK");
    tree.write_file("drive_C/PRIV/NOTE.TXT", "everyone's");
    for (const char* want : {"C:\\PRIV\\NOTE.TXT", "C:\\PRIV\\NEW.TXT"})
        answers[want] = {0, 5, 0, std::string("C:\\PRIV\\CLERK\\") + (want + 8)};
    int h = a->create("C:\\PRIV\\NOTE.TXT", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(a->write(h, "mine", 4), 4);
    a->close(h);
    EXPECT_EQ(tree.read_file("drive_C/PRIV/CLERK/NOTE.TXT"), "mine");
    EXPECT_EQ(tree.read_file("drive_C/PRIV/NOTE.TXT"), "everyone's");
    h = a->open("C:\\PRIV\\NOTE.TXT", 0);
    char buf[8];
    EXPECT_EQ(a->read(h, buf, sizeof buf), 4);
    a->close(h);
    h = a->create_replacement("C:\\PRIV\\NEW.TXT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(a->install_new(h, "C:\\PRIV\\NEW.TXT"), 0);
    a->close(h);
    EXPECT_TRUE(tree.exists("drive_C/PRIV/CLERK/NEW.TXT"));
    EXPECT_EQ(a->remove("C:\\PRIV\\NOTE.TXT"), 0);
    EXPECT_FALSE(tree.exists("drive_C/PRIV/CLERK/NOTE.TXT"));
    EXPECT_TRUE(tree.exists("drive_C/PRIV/NOTE.TXT"));
    answers["C:\\PRIV\\NOTE.TXT"].path = "D:\\ELSEWHERE.TXT";
    EXPECT_EQ(a->open("C:\\PRIV\\NOTE.TXT", 0), -err::access_denied) << "never off its drive";
}

}  // namespace
