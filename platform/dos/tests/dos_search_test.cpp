#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;
namespace attr = platform::dos_attr;

struct dos_search : ::testing::Test {
    platform::testing::temp_tree tree;
    std::unique_ptr<dos_services> dos;
    bool xattrs = false;

    void SetUp() override {
        for (const char* f : {"20240105.ACT", "20240106.ACT", "#CAL1.DAT", "#CAL12.DAT",
                              "readme", "NOTES.TXT", "HIDDEN.ACT", "SYSTEM.ACT", "RDONLY.ACT",
                              "a long name.act", "toolongname.act", "X.ACTS", ".profile"})
            tree.write_file(std::string("drive_C/") + f, "12345");
        tree.write_file("drive_C/SUB/INNER.ACT", "");
        xattrs = platform::testing::user_xattrs_work(tree.path("drive_C/readme"));
        dos = std::make_unique<dos_services>(tree.config());
        if (xattrs) {
            EXPECT_EQ(dos->set_attributes("C:\\HIDDEN.ACT", attr::hidden), 0);
            EXPECT_EQ(dos->set_attributes("C:\\SYSTEM.ACT", attr::system), 0);
        }
        EXPECT_EQ(dos->set_attributes("C:\\RDONLY.ACT", attr::read_only), 0);
    }

    std::string names(std::string_view pattern, std::uint8_t attributes) {
        platform::find_state st;
        int r = dos->find_first(pattern, attributes, st);
        if (r < 0) return "error " + std::to_string(r);
        std::string out;
        do {
            if (!out.empty()) out += ' ';
            out += st.current().name;
        } while (dos->find_next(st) == 0);
        return out;
    }
};

TEST_F(dos_search, wildcards_and_search_attributes) {
    if (!xattrs) GTEST_SKIP() << "no user extended attributes under " << tree.root();
    struct {
        const char* pattern;
        std::uint8_t attributes;
        const char* expect;
    } cases[] = {
        {"C:\\*.ACT", 0, "20240105.ACT 20240106.ACT RDONLY.ACT"},
        {"*.act", attr::hidden, "20240105.ACT 20240106.ACT HIDDEN.ACT RDONLY.ACT"},
        {"*.ACT", attr::hidden | attr::system,
         "20240105.ACT 20240106.ACT HIDDEN.ACT RDONLY.ACT SYSTEM.ACT"},
        {"C:\\#????.*", 0, "#CAL1.DAT"},
        {"#*.*", 0, "#CAL1.DAT #CAL12.DAT"},
        {"2024010?.ACT", 0, "20240105.ACT 20240106.ACT"},
        {"*", 0, "README"},                      // no extension only
        {"*.", 0, "README"},
        {"*.*", attr::directory,
         "#CAL1.DAT #CAL12.DAT 20240105.ACT 20240106.ACT NOTES.TXT RDONLY.ACT README SUB"},
        {"S*.*", attr::directory | attr::volume, "SUB"},  // the volume bit finds nothing more
        {"S*.*", 0, "error -18"},                 // a directory only when asked for
        {"C:\\SUB\\*.*", attr::directory, ". .. INNER.ACT"},
        {"C:\\SUB\\*.*", 0, "INNER.ACT"},
        {"C:\\SUB\\*.BAK", 0, "error -18"},
        {"C:\\NOSUCH\\*.*", 0, "error -3"},
        {"Q:\\*.*", 0, "error -15"},
        {"README", 0, "README"},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.pattern, c.attributes), c.expect) << c.pattern;
}

TEST_F(dos_search, entries_carry_attributes_size_and_dos_time) {
    // 2024-01-05 13:45:58 local time
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 5;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 58;
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(utime(tree.path("drive_C/RDONLY.ACT").c_str(), &times), 0);
    platform::find_state st;
    ASSERT_EQ(dos->find_first("C:\\RDONLY.ACT", 0, st), 0);
    const auto& e = st.current();
    EXPECT_EQ(e.name, "RDONLY.ACT");
    EXPECT_EQ(e.attr, attr::read_only);
    EXPECT_EQ(e.size, 5u);
    EXPECT_EQ(e.date, (44 << 9) | (1 << 5) | 5);
    EXPECT_EQ(e.time, (13 << 11) | (45 << 5) | 29);
    EXPECT_EQ(dos->find_next(st), -err::no_more_files);
    EXPECT_EQ(dos->find_next(st), -err::no_more_files);
}

TEST_F(dos_search, attributes_are_kept_as_dosattrib_text) {
    if (!xattrs) GTEST_SKIP() << "no user extended attributes under " << tree.root();
    EXPECT_EQ(dos->get_attributes("C:\\HIDDEN.ACT"), attr::hidden);
    char buf[16] = {};
    ASSERT_GT(getxattr(tree.path("drive_C/HIDDEN.ACT").c_str(), "user.DOSATTRIB", buf, 15), 0);
    EXPECT_STREQ(buf, "0x2");
    ASSERT_EQ(setxattr(tree.path("drive_C/NOTES.TXT").c_str(), "user.DOSATTRIB", "0x26", 4, 0), 0);
    EXPECT_EQ(dos->get_attributes("C:\\NOTES.TXT"), attr::hidden | attr::system | attr::archive)
        << "written by another server";
    int h = dos->create("C:\\NEW.DAT", attr::hidden | attr::archive | attr::read_only);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos->write(h, "x", 1), 1) << "the creating handle may still write";
    dos->close(h);
    EXPECT_EQ(dos->get_attributes("C:\\NEW.DAT"), attr::hidden | attr::archive | attr::read_only);
    EXPECT_EQ(dos->set_attributes("C:\\NEW.DAT", attr::read_only | attr::system), 0);
    EXPECT_EQ(dos->get_attributes("C:\\NEW.DAT"), attr::read_only | attr::system)
        << "changed while read-only";
    EXPECT_EQ(dos->set_attributes("C:\\NEW.DAT", 0), 0);
    EXPECT_EQ(dos->get_attributes("C:\\NEW.DAT"), 0);
}

TEST_F(dos_search, read_only_comes_from_the_write_permission) {
    struct stat st {};
    ASSERT_EQ(stat(tree.path("drive_C/RDONLY.ACT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(dos->get_attributes("C:\\RDONLY.ACT") & attr::read_only, attr::read_only);
    // Refused even for a privileged user: the attribute is what counts.
    EXPECT_EQ(dos->open("C:\\RDONLY.ACT", 1), -err::access_denied);
    EXPECT_EQ(dos->create("C:\\RDONLY.ACT", 0), -err::access_denied);
    EXPECT_EQ(dos->remove("C:\\RDONLY.ACT"), -err::access_denied);
    EXPECT_GE(dos->open("C:\\RDONLY.ACT", 0), 0);
    EXPECT_EQ(dos->set_attributes("C:\\RDONLY.ACT", 0), 0);
    EXPECT_GE(dos->open("C:\\RDONLY.ACT", 2), 0);
    EXPECT_EQ(dos->get_attributes("C:\\SUB"), attr::directory);
    EXPECT_EQ(dos->set_attributes("C:\\SUB", attr::directory | attr::hidden), 0);
    EXPECT_EQ(dos->set_attributes("C:\\README", attr::directory), -err::access_denied);
    EXPECT_EQ(dos->get_attributes("C:\\MISSING"), -err::file_not_found);
    EXPECT_EQ(dos->remove("C:\\SUB"), -err::access_denied);
    EXPECT_EQ(dos->remove("C:\\MISSING"), -err::file_not_found);
}

}  // namespace
