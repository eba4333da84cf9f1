#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;

struct dos_handles : ::testing::Test {
    platform::testing::temp_tree tree;
    dos_services dos{tree.config()};

    std::string read_all(int h) {
        std::string out;
        char buf[64];
        long n;
        while ((n = dos.read(h, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }
};

TEST_F(dos_handles, create_write_read_back) {
    int h = dos.create("C:\\DATA.TXT", 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.write(h, "hello", 5), 5);
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(tree.read_file("drive_C/DATA.TXT"), "hello");

    h = dos.open("data.txt", 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(read_all(h), "hello");
    char c;
    EXPECT_EQ(dos.read(h, &c, 1), 0) << "read at end gives 0";
    EXPECT_EQ(dos.write(h, "x", 1), -err::access_denied) << "read handle refuses writes";
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(dos.close(h), -err::invalid_handle);
}

TEST_F(dos_handles, zero_byte_write_truncates_and_seek_reports_positions) {
    tree.write_file("drive_C/F.DAT", "0123456789");
    int h = dos.open("C:\\F.DAT", 2);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.seek(h, 0, 2), 10) << "seek to end gives the size";
    EXPECT_EQ(dos.seek(h, -4, 1), 6);
    EXPECT_EQ(dos.write(h, "", 0), 0);
    EXPECT_EQ(dos.seek(h, 0, 2), 6);
    EXPECT_EQ(dos.seek(h, 0, 0), 0);
    EXPECT_EQ(dos.write(h, nullptr, 0), 0);
    EXPECT_EQ(dos.seek(h, 0, 2), 0) << "write of 0 at 0 empties the file";
    EXPECT_LT(dos.seek(h, -1, 1), 0) << "before the start";
    EXPECT_LT(dos.seek(h, 0, 3), 0);
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(tree.read_file("drive_C/F.DAT"), "");
}

TEST_F(dos_handles, create_empties_an_existing_file) {
    tree.write_file("drive_C/OLD.DAT", "old contents");
    int h = dos.create("C:\\OLD.DAT", 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(tree.read_file("drive_C/OLD.DAT"), "");
}

TEST_F(dos_handles, create_new_makes_only_a_file_that_is_not_there) {
    int h = dos.create_new("C:\\new.dat", 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.write(h, "mine", 4), 4);
    EXPECT_EQ(dos.create_new("C:\\NEW.DAT", 0), -err::file_exists) << "even while open here";
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(dos.create_new("c:\\New.Dat", 0), -err::file_exists) << "any spelling";
    EXPECT_EQ(tree.read_file("drive_C/NEW.DAT"), "mine") << "the file is never emptied";
    EXPECT_EQ(dos.create_new("C:\\NODIR\\NEW.DAT", 0), -err::path_not_found);
}

// Many processes race to create one name: exactly one of them gets it.
TEST_F(dos_handles, create_new_has_one_winner_among_processes) {
    constexpr int racers = 8;
    std::vector<pid_t> pids;
    for (int i = 0; i < racers; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            dos_services own{tree.config()};
            int h = own.create_new("C:\\RACE.DAT", 0);
            if (h >= 0) own.write(h, "x", 1);
            _exit(h >= 0 ? 0 : h == -err::file_exists ? 1 : 2);
        }
        pids.push_back(pid);
    }
    int winners = 0, losers = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        winners += WEXITSTATUS(status) == 0;
        losers += WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(losers, racers - 1);
    EXPECT_EQ(tree.read_file("drive_C/RACE.DAT"), "x");
}

TEST_F(dos_handles, errors) {
    char buf[4];
    EXPECT_EQ(dos.open("C:\\NONE.DAT", 0), -err::file_not_found);
    EXPECT_EQ(dos.open("C:\\NODIR\\NONE.DAT", 0), -err::path_not_found);
    EXPECT_EQ(dos.create("C:\\NODIR\\NEW.DAT", 0), -err::path_not_found);
    EXPECT_EQ(dos.open("Q:\\X", 0), -err::invalid_drive);
    EXPECT_EQ(dos.read(99, buf, 4), -err::invalid_handle);
    EXPECT_EQ(dos.write(3, buf, 4), -err::invalid_handle);
    EXPECT_EQ(dos.seek(7, 0, 0), -err::invalid_handle);
    tree.write_file("drive_C/A.DAT", "a");
    EXPECT_EQ(dos.open("C:\\A.DAT", 3), -err::invalid_access);
    EXPECT_EQ(dos.open("C:\\", 0), -err::access_denied);
}

TEST_F(dos_handles, handle_numbers_start_at_five_and_run_out) {
    tree.write_file("drive_C/A.DAT", "a");
    std::vector<int> handles;
    int h;
    while ((h = dos.open("C:\\A.DAT", 0)) >= 0) handles.push_back(h);
    EXPECT_EQ(h, -err::too_many_open_files);
    ASSERT_FALSE(handles.empty());
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(dos.close(handles[3]), 0);
    EXPECT_EQ(dos.open("C:\\A.DAT", 0), handles[3]) << "the lowest free number comes back";
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Locks, printer pipes, searches and failed opens all give their descriptors back.
TEST_F(dos_handles, every_descriptor_comes_back) {
    tree.write_file("drive_C/A.DAT", "a");
    auto cfg = tree.config();
    cfg.printers[1] = "command:cat > /dev/null";
    std::size_t before = open_descriptors();
    {
        dos_services other(cfg);
        int r = dos.open("C:\\A.DAT", 0);
        int w = dos.open("C:\\A.DAT", 2);
        EXPECT_EQ(other.open("C:\\A.DAT", 0), -err::sharing_violation);
        dos.close(w);
        int o = other.open("C:\\A.DAT", 0);
        EXPECT_GE(o, 0);
        other.close(o);
        dos.close(r);
        int p = other.open("PRN", 1);
        EXPECT_EQ(other.write(p, "x", 1), 1);
        other.close(p);
        int kept = other.open("C:\\A.DAT", 0);  // left for the destructor
        EXPECT_GE(kept, 0);
        int repl = other.create_replacement("C:\\A.DAT");
        EXPECT_GE(repl, 0);
        platform::find_state st;
        EXPECT_EQ(other.find_first("C:\\*.*", 0, st), 0);
        EXPECT_EQ(other.open("C:\\NONE\\X", 0), -err::path_not_found);
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(tree.read_file("drive_C/A.DAT"), "a");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tree.drive('C'))) ++files;
    EXPECT_EQ(files, 1u) << "the unfinished replacement went with its instance";
}

}  // namespace
