#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;
namespace attr = platform::dos_attr;

std::size_t entries(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

struct dos_replace : ::testing::Test {
    platform::testing::temp_tree tree;
    dos_services sorter{tree.config()};
    dos_services other{tree.config()};
    void SetUp() override { tree.write_file("drive_C/SECURITY.DAT", "old order"); }
};

TEST_F(dos_replace, the_file_stays_guarded_and_whole_while_replaced) {
    int old = sorter.open("C:\\SECURITY.DAT", 2);
    ASSERT_GE(old, 0);
    int h = sorter.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(sorter.write(h, "new order", 9), 9);
    EXPECT_EQ(entries(tree.drive('C')), 1u) << "the new file has no name until it is installed";

    EXPECT_EQ(sorter.install_replacement(h, "C:\\SECURITY.DAT"), 0);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "new order");
    EXPECT_EQ(entries(tree.drive('C')), 1u);
    EXPECT_EQ(other.open("C:\\SECURITY.DAT", 0), -err::sharing_violation)
        << "the installed file is held by the replacement handle";
    char buf[16] = {};
    EXPECT_EQ(sorter.read(old, buf, sizeof buf), 9) << "the old handle keeps the old file";
    EXPECT_EQ(std::string(buf, 9), "old order");
    EXPECT_EQ(sorter.close(old), 0);
    EXPECT_EQ(other.open("C:\\SECURITY.DAT", 0), -err::sharing_violation);

    EXPECT_EQ(sorter.seek(h, 0, 0), 0);
    EXPECT_EQ(sorter.write(h, "N", 1), 1) << "the handle is now the open file";
    EXPECT_EQ(sorter.close(h), 0);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "New order");
    int g = other.open("C:\\SECURITY.DAT", 2);
    EXPECT_GE(g, 0);
    other.close(g);
}

TEST_F(dos_replace, attributes_and_permission_carry_over) {
    ASSERT_EQ(sorter.set_attributes("C:\\SECURITY.DAT", attr::read_only | attr::hidden), 0);
    int want = sorter.get_attributes("C:\\SECURITY.DAT");
    int h = sorter.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(h, 0);
    sorter.write(h, "sorted", 6);
    EXPECT_EQ(sorter.install_replacement(h, "C:\\SECURITY.DAT"), 0);
    sorter.close(h);
    EXPECT_EQ(sorter.get_attributes("C:\\SECURITY.DAT"), want);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "sorted");
}

// Samba's binary form, longer than a text value ever is, goes over byte for byte.
TEST_F(dos_replace, a_long_binary_attribute_value_carries_over_whole) {
    std::string value("\0\0\x02\0\x02\0\0\0\0\0\0\0\x02\0\0\0", 16);
    value += std::string(300, 'n');
    auto target = tree.path("drive_C/SECURITY.DAT");
    ASSERT_EQ(setxattr(target.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
    int h = sorter.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(sorter.install_replacement(h, "C:\\SECURITY.DAT"), 0);
    sorter.close(h);
    std::string got(512, '\0');
    ssize_t n = getxattr(target.c_str(), "user.DOSATTRIB", got.data(), got.size());
    ASSERT_GT(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, value);
    EXPECT_EQ(sorter.get_attributes("C:\\SECURITY.DAT"), attr::hidden);
}

TEST_F(dos_replace, a_failed_install_leaves_the_target_and_no_new_file) {
    tree.write_file("drive_C/SUBDIR/KEEP.DAT", "keep");
    struct {
        const char* create_beside;
        const char* install_over;
        int expect;
    } cases[] = {
        {"C:\\SUBDIR\\NEW.DAT", "C:\\SUBDIR", -err::access_denied},  // a directory
        {"C:\\SECURITY.DAT", "C:\\NODIR\\SECURITY.DAT", -err::path_not_found},
        {"C:\\SECURITY.DAT", "Q:\\SECURITY.DAT", -err::invalid_drive},
        {"C:\\SECURITY.DAT", "PRN", -err::access_denied},
    };
    for (const auto& c : cases) {
        int h = sorter.create_replacement(c.create_beside);
        ASSERT_GE(h, 0);
        sorter.write(h, "partial", 7);
        EXPECT_EQ(sorter.install_replacement(h, c.install_over), c.expect) << c.install_over;
        EXPECT_EQ(sorter.install_replacement(h, c.install_over), -err::invalid_handle)
            << "nothing left to install";
        EXPECT_EQ(sorter.close(h), 0);
        EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "old order");
        EXPECT_EQ(tree.read_file("drive_C/SUBDIR/KEEP.DAT"), "keep");
        EXPECT_EQ(entries(tree.drive('C')), 2u) << c.install_over;
        EXPECT_EQ(entries(tree.drive('C') / "SUBDIR"), 1u) << c.install_over;
    }
    int held = other.open("C:\\SECURITY.DAT", 0);
    ASSERT_GE(held, 0);
    int h = sorter.create_replacement("C:\\SECURITY.DAT");
    EXPECT_EQ(sorter.install_replacement(h, "C:\\SECURITY.DAT"), -err::sharing_violation)
        << "the file is open in another process";
    sorter.close(h);
    other.close(held);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "old order");
    EXPECT_EQ(entries(tree.drive('C')), 2u);

    int plain = sorter.open("C:\\SECURITY.DAT", 0);
    EXPECT_EQ(sorter.install_replacement(plain, "C:\\SECURITY.DAT"), -err::invalid_handle);
    EXPECT_EQ(sorter.install_replacement(77, "C:\\SECURITY.DAT"), -err::invalid_handle);
}

TEST_F(dos_replace, an_abandoned_replacement_is_removed_on_close) {
    int h = sorter.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(h, 0);
    sorter.write(h, "half", 4);
    EXPECT_EQ(sorter.close(h), 0);
    EXPECT_EQ(entries(tree.drive('C')), 1u);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "old order");
}

// The named way, for file systems without unnamed files: the new file is beside the target but
// unseen by searches, and what a killed writer leaves is cleared by the next replacement there.
struct named_replace : dos_replace {
    platform::dos_config named_config() {
        auto c = tree.config();
        c.unnamed_replacements = false;
        return c;
    }
    dos_services named{named_config()};
    std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(tree.drive('C')))
            if (e.path().filename().string().starts_with(".vn-new-")) out.push_back(e.path().filename());
        return out;
    }
};

pid_t dead_pid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(named_replace, is_unseen_while_written_and_installs_as_the_unnamed_one) {
    int h = named.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(leftovers().size(), 1u);
    platform::find_state st;
    ASSERT_EQ(named.find_first("C:\\*.*", attr::hidden | attr::system, st), 0);
    EXPECT_EQ(st.matches.size(), 1u) << "the new file is not seen by searches";
    named.write(h, "new order", 9);
    EXPECT_EQ(named.install_replacement(h, "C:\\SECURITY.DAT"), 0);
    EXPECT_EQ(entries(tree.drive('C')), 1u);
    EXPECT_EQ(other.open("C:\\SECURITY.DAT", 0), -err::sharing_violation);
    named.close(h);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "new order");
}

TEST_F(named_replace, leftovers_of_dead_writers_go_and_live_ones_stay) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string dead = std::to_string(dead_pid());
    const std::string gone[] = {
        ".vn-new-1-0-" + dead + "@" + host,  // this host, writer gone
        ".vn-new-" + dead + "-99-0",          // the older form of the name
    };
    for (const auto& n : gone) tree.write_file("drive_C/" + n, std::string(4096, 'x'));
    // A writer of another host is known only by its lock; a fresh unlocked file may be one
    // that has not taken it yet.
    const std::string foreign = ".vn-new-1-0-" + dead + "@elsewhere";
    tree.write_file("drive_C/" + foreign, "x");
    const std::string live = ".vn-new-1-0-" + std::to_string(getpid()) + "@" + host;
    tree.write_file("drive_C/" + live, "x");

    int held = other.create_replacement("C:\\SECURITY.DAT");  // a live writer, locked
    ASSERT_GE(held, 0);
    dos_services holder_of_named{named_config()};
    int held_named = holder_of_named.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(held_named, 0);
    for (const auto& n : gone) EXPECT_FALSE(tree.exists("drive_C/" + n)) << n;

    int h = named.create_replacement("C:\\SECURITY.DAT");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(tree.exists("drive_C/" + foreign));
    EXPECT_TRUE(tree.exists("drive_C/" + live));
    EXPECT_EQ(leftovers().size(), 4u) << "the held named one stays beside ours";
    EXPECT_EQ(holder_of_named.write(held_named, "still", 5), 5);
    EXPECT_EQ(holder_of_named.install_replacement(held_named, "C:\\SECURITY.DAT"), 0);
    EXPECT_EQ(tree.read_file("drive_C/SECURITY.DAT"), "still");
    named.close(h);
    other.close(held);
    holder_of_named.close(held_named);
}

TEST_F(dos_replace, installs_a_file_that_did_not_exist) {
    int h = sorter.create_replacement("C:\\fresh.dat");
    ASSERT_GE(h, 0);
    sorter.write(h, "fresh", 5);
    EXPECT_EQ(sorter.install_replacement(h, "C:\\fresh.dat"), 0);
    sorter.close(h);
    EXPECT_EQ(tree.read_file("drive_C/FRESH.DAT"), "fresh");
}

// In the folder of a new file, whose names were all just searched for it.
TEST_F(named_replace, a_dead_writers_leftover_beside_a_new_file_goes_too) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string dead = ".vn-new-1-0-" + std::to_string(dead_pid()) + "@" + host;
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) tree.write_file(std::string("drive_C/SUB/") + name, "x");
    tree.write_file("drive_C/SUB/" + dead, "left");
    int h = named.create_replacement("C:\\SUB\\NEW.DAT");
    ASSERT_GE(h, 0);
    EXPECT_FALSE(tree.exists("drive_C/SUB/" + dead));
    named.close(h);
}

// A new file installed only where its name is still free, by either kind of replacement.
TEST_F(named_replace, a_new_file_takes_a_free_name_and_yields_to_one_made_meanwhile) {
    for (dos_services* writer : {&sorter, &named}) {
        std::filesystem::remove(tree.path("drive_C/FRESH.DAT"));
        int h = writer->create_replacement("C:\\fresh.dat");
        ASSERT_GE(h, 0);
        writer->write(h, "mine", 4);
        EXPECT_EQ(writer->install_new(h, "C:\\fresh.dat"), 0);
        EXPECT_EQ(other.open("C:\\FRESH.DAT", 0), -err::sharing_violation) << "held by the handle";
        EXPECT_EQ(writer->close(h), 0);
        EXPECT_EQ(tree.read_file("drive_C/FRESH.DAT"), "mine");

        std::filesystem::remove(tree.path("drive_C/FRESH.DAT"));
        h = writer->create_replacement("C:\\fresh.dat");
        ASSERT_GE(h, 0);
        writer->write(h, "late", 4);
        tree.write_file("drive_C/FRESH.DAT", "first");
        EXPECT_EQ(writer->install_new(h, "C:\\fresh.dat"), -err::file_exists);
        EXPECT_EQ(writer->close(h), 0);
        EXPECT_EQ(tree.read_file("drive_C/FRESH.DAT"), "first") << "the file made meanwhile stays";
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        EXPECT_EQ(entries(tree.drive('C')), 2u);
    }
}

}  // namespace
