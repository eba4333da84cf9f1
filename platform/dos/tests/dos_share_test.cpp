#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/testing/killed_child.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;

// Two instances stand for two processes: each has its own locks, as a process would.
struct dos_share : ::testing::Test {
    platform::testing::temp_tree tree;
    dos_services a{tree.config()};
    dos_services b{tree.config()};
    void SetUp() override { tree.write_file("drive_C/SHARED.DAT", "original"); }
};

TEST_F(dos_share, opens_in_another_process_are_arbitrated) {
    const int ok = 1, busy = -err::sharing_violation;
    struct {
        int held, asked, expect;
    } cases[] = {
        {0, 0, ok},   {0, 1, busy}, {0, 2, busy}, {1, 0, busy}, {1, 1, busy},
        {1, 2, busy}, {2, 0, busy}, {2, 1, busy}, {2, 2, busy},
    };
    for (const auto& c : cases) {
        int h = a.open("C:\\SHARED.DAT", c.held);
        ASSERT_GE(h, 0);
        int g = b.open("C:\\SHARED.DAT", c.asked);
        EXPECT_EQ(g >= 0 ? ok : g, c.expect) << "held " << c.held << " asked " << c.asked;
        if (g >= 0) b.close(g);
        a.close(h);
        g = b.open("C:\\SHARED.DAT", c.asked);
        EXPECT_GE(g, 0) << "free again after close";
        b.close(g);
    }
}

TEST_F(dos_share, opens_within_one_process_never_conflict_and_the_lock_follows_them) {
    int r = a.open("C:\\SHARED.DAT", 0);
    int w = a.open("C:\\SHARED.DAT", 2);  // strengthens the lock in place
    int w2 = a.open("shared.dat", 1);
    ASSERT_GE(r, 0);
    ASSERT_GE(w, 0);
    ASSERT_GE(w2, 0);
    EXPECT_EQ(b.open("C:\\SHARED.DAT", 0), -err::sharing_violation);
    a.close(w);
    EXPECT_EQ(b.open("C:\\SHARED.DAT", 0), -err::sharing_violation) << "a writer is left";
    a.close(w2);
    int g = b.open("C:\\SHARED.DAT", 0);
    EXPECT_GE(g, 0) << "only a reader left: the lock is a read lock again";
    EXPECT_EQ(b.open("C:\\SHARED.DAT", 2), -err::sharing_violation);
    EXPECT_EQ(a.open("C:\\SHARED.DAT", 2), -err::sharing_violation) << "b reads it now";
    b.close(g);
    a.close(r);
}

TEST_F(dos_share, create_and_remove_never_touch_a_file_held_elsewhere) {
    int h = a.open("C:\\SHARED.DAT", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(b.create("C:\\SHARED.DAT", 0), -err::sharing_violation);
    EXPECT_EQ(b.remove("C:\\SHARED.DAT"), -err::sharing_violation);
    EXPECT_EQ(tree.read_file("drive_C/SHARED.DAT"), "original");
    int w = a.create("C:\\SHARED.DAT", 0);
    EXPECT_GE(w, 0) << "create beside our own read handle";
    a.close(w);
    a.close(h);
    EXPECT_EQ(b.remove("C:\\SHARED.DAT"), 0);
}

TEST_F(dos_share, locks_leave_data_reads_and_writes_alone) {
    int r = a.open("C:\\SHARED.DAT", 0);
    int w = a.open("C:\\SHARED.DAT", 2);
    ASSERT_GE(w, 0);
    EXPECT_EQ(a.seek(w, 0, 2), 8);
    EXPECT_EQ(a.write(w, "+more", 5), 5);
    char buf[32];
    EXPECT_EQ(a.read(r, buf, sizeof buf), 13);
    a.close(r);
    a.close(w);
}

// A real second process holds the file; killing it frees the file at once.
TEST_F(dos_share, a_killed_holder_releases_the_file) {
    platform::testing::holding_child child([&] {
        dos_services* held = new dos_services(tree.config());  // kept until the kill
        return held->open("C:\\SHARED.DAT", 2) >= 0;
    });
    EXPECT_TRUE(child.holds());
    EXPECT_EQ(a.open("C:\\SHARED.DAT", 0), -err::sharing_violation);
    EXPECT_EQ(a.create("C:\\SHARED.DAT", 0), -err::sharing_violation);
    EXPECT_EQ(tree.read_file("drive_C/SHARED.DAT"), "original");
    child.kill();
    int h = a.open("C:\\SHARED.DAT", 2);
    EXPECT_GE(h, 0);
    a.close(h);
}

}  // namespace
