// Two nodes at the same files: two DOS service instances arbitrate like two processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/cal_files.h"
#include "platform/dos/testing/temp_tree.h"
#include "calendar/lib/tests/fixtures.h"

namespace cal {
namespace {

using namespace std::chrono_literals;
using fixture::dir;
const std::string master_1988 = "C:\\calendar\\YEAR1988.MAS";

struct CalendarSharingTest : ::testing::Test {
    platform::testing::temp_tree tree;
    CalendarSharingTest() {
        tree.write_file("drive_C/calendar/CLERK/.keep", "");
        master_record rec;
        set_master_defaults(rec);
        rec.retention_days = 45;
        auto bytes = encode_master(rec);
        tree.write_file("drive_C/calendar/YEAR1988.MAS",
                        std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    platform::dos_services dos{tree.config()};
    console::dos_files files{dos};
    std::ostringstream out;
    cal_files cf{files, out};
    platform::dos_services other{tree.config()};
};

TEST_F(CalendarSharingTest, ScheduleHeldElsewhereIsInUse) {
    const date8 day = to_date8("19880106");
    ASSERT_EQ(schedule_open_or_create(cf, dir, day, "\\CLERK", 2), 0);
    ASSERT_EQ(schedule_close(cf), 0);
    const std::string path = schedule_path(dir, "\\CLERK", day);

    int held = other.open(path, 2);
    ASSERT_GT(held, 0);
    EXPECT_EQ(schedule_open(cf, path, 0), err_file_in_use);
    EXPECT_EQ(schedule_open(cf, path, 2), err_file_in_use);
    EXPECT_EQ(schedule_open_or_create(cf, dir, day, "\\CLERK", 2), err_file_in_use);
    other.close(held);

    // Readers share; a writer waits for them.
    held = other.open(path, 0);
    EXPECT_EQ(schedule_open(cf, path, 0), 0);
    EXPECT_EQ(schedule_close(cf), 0);
    EXPECT_EQ(schedule_open(cf, path, 2), err_file_in_use);
    other.close(held);
    EXPECT_EQ(schedule_open(cf, path, 2), 0);
    EXPECT_EQ(schedule_close(cf), 0);
}

TEST_F(CalendarSharingTest, MasterLoadWaitsUntilTheYearIsReleased) {
    int held = other.open(master_1988, 2);
    ASSERT_GT(held, 0);
    int notices = 0;
    cf.master_retry = {1ms, 5ms, [&](const std::string& path) {
                           ++notices;
                           EXPECT_EQ(path, master_1988);
                           // Still refused when the notice comes: the wait is real.
                           EXPECT_LT(dos.open(master_1988, 0), 0);
                           other.close(held);
                       }, {}};
    master_record rec;
    EXPECT_EQ(master_load(cf, dir, to_date8("19880615"), rec), 0);
    EXPECT_EQ(rec.retention_days, 45);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(cf.master_handle, 0);  // closed after reading
}

TEST_F(CalendarSharingTest, NoNoticeWithoutAWait) {
    int notices = 0;
    cf.master_retry = {1ms, 0ms, [&](const std::string&) { ++notices; }, {}};
    master_record rec;
    int reader = other.open(master_1988, 0);  // another reader does not stop a read
    EXPECT_EQ(master_load_or_create(cf, dir, to_date8("19880615"), rec), 0);
    EXPECT_EQ(notices, 0);
    other.close(reader);
}

// The same with a real second process holding the year read-write.
TEST_F(CalendarSharingTest, MasterLoadWaitsForAnotherProcess) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    auto config = tree.config();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int fd = 3; fd < 1024; ++fd)  // the parent's descriptors stay behind
            if (fd != ready[1] && fd != release[0]) close(fd);
        alarm(20);  // never outlive a failed test
        platform::dos_services holder{config};
        int h = holder.open(master_1988, 2);
        char c = h > 0 ? 'R' : 'E';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        holder.close(h);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'R');
    bool released = false;
    cf.master_retry = {1ms, 2ms, [&](const std::string&) {
                           released = true;
                           char r = 'x';
                           (void)!write(release[1], &r, 1);
                       }, {}};
    master_record rec;
    EXPECT_EQ(master_load(cf, dir, to_date8("19880615"), rec), 0);
    EXPECT_TRUE(released);
    EXPECT_EQ(rec.retention_days, 45);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace cal
