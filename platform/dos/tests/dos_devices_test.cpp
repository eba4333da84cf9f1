#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

using platform::dos_services;
namespace err = platform::dos_error;

struct dos_devices : ::testing::Test {
    platform::testing::temp_tree tree;
};

int print(dos_services& dos, std::string_view device, std::string_view text) {
    int h = dos.open(device, 1);
    if (h < 0) return h;
    long n = dos.write(h, text.data(), text.size());
    int c = dos.close(h);
    return n < 0 ? static_cast<int>(n) : c;
}

TEST_F(dos_devices, printer_names_in_any_directory_and_with_any_extension) {
    auto out = tree.path("lpt.out").string();
    auto two = tree.path("lpt2.out").string();
    auto cfg = tree.config();
    cfg.printers = {{1, "file:" + out}, {2, "file:" + two}};
    dos_services dos(cfg);
    EXPECT_EQ(print(dos, "PRN", "one "), 0);
    EXPECT_EQ(print(dos, "C:\\NOWHERE\\PRN.TXT", "two "), 0);
    EXPECT_EQ(print(dos, "lpt1", "three"), 0);
    EXPECT_EQ(print(dos, "C:LPT2.DAT", "second port"), 0);
    EXPECT_EQ(tree.read_file("lpt.out"), "one two three") << "appended";
    EXPECT_EQ(tree.read_file("lpt2.out"), "second port");
    EXPECT_EQ(dos.open("LPT3", 1), -err::access_denied) << "a port with no setting";
    EXPECT_FALSE(tree.exists("drive_C/PRN.TXT"));
    EXPECT_FALSE(tree.exists("drive_C/LPT2.DAT"));
    int h = dos.create("C:\\SUB\\PRN", 0);
    EXPECT_GE(h, 0) << "create of a device opens it";
    dos.close(h);
}

// The ports print whatever the drives are: one letter that is not C:, a working directory
// outside every drive, or a drive whose folder is not there (a share not mounted yet).
TEST_F(dos_devices, printer_ports_do_not_depend_on_the_drives) {
    auto out = tree.path("lpt.out").string();
    auto f = tree.path("share").string();
    std::filesystem::create_directories(f);
    const struct {
        const char* name;
        std::map<char, std::string> drives;
        std::string cwd;
        char current;
    } cases[] = {
        {"F: alone, working directory outside it", {{'F', f}}, tree.root().string(), 'F'},
        {"F: alone, working directory in it", {{'F', f}}, f, 'F'},
        {"D: and F:, working directory outside", {{'F', f}, {'D', f}}, tree.root().string(), 'D'},
        {"C: and F:, working directory outside", {{'F', f}, {'C', f}}, tree.root().string(), 'C'},
        {"F: whose folder is not there", {{'F', tree.path("unmounted").string()}}, f, 0},
    };
    for (const auto& c : cases) {
        platform::dos_config cfg;
        cfg.drives = c.drives;
        cfg.cwd = c.cwd;
        cfg.printers = {{1, "file:" + out}};
        dos_services dos(cfg);
        if (c.current) {
            EXPECT_EQ(dos.current_drive(), c.current) << c.name;
            EXPECT_TRUE(dos.drive_exists(dos.current_drive())) << c.name;
        }
        std::filesystem::remove(out);
        EXPECT_EQ(print(dos, "LPT1", "a"), 0) << c.name;
        EXPECT_EQ(print(dos, "PRN.TXT", "b"), 0) << c.name;
        EXPECT_EQ(tree.read_file("lpt.out"), "ab") << c.name;
        EXPECT_EQ(dos.open("Q:LPT1", 1), -err::invalid_drive)
            << c.name << ": a drive named is still a drive";
        if (!c.current) {
            EXPECT_EQ(dos.open("README.TXT", 0), -err::invalid_drive)
                << c.name << ": a file still needs its drive";
        }
    }
}

TEST_F(dos_devices, command_printer_gets_the_output_on_its_input) {
    auto out = tree.path("cmd.out").string();
    auto cfg = tree.config();
    cfg.printers = {{1, "command:cat >> '" + out + "'"}, {3, "command:exit 3"}};
    dos_services dos(cfg);
    EXPECT_EQ(print(dos, "PRN", "page one\f"), 0);
    EXPECT_EQ(print(dos, "LPT1.LST", "page two\f"), 0);
    EXPECT_EQ(tree.read_file("cmd.out"), "page one\fpage two\f");
    EXPECT_EQ(print(dos, "LPT3", "lost"), -err::access_denied)
        << "a command that fails is no success";
}

TEST_F(dos_devices, nul_swallows_everything) {
    dos_services dos(tree.config());
    int h = dos.open("C:\\ANY\\NUL.XYZ", 2);
    ASSERT_GE(h, 0);
    char buf[4];
    EXPECT_EQ(dos.write(h, "abc", 3), 3);
    EXPECT_EQ(dos.read(h, buf, 4), 0);
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(dos.remove("NUL"), -err::access_denied);
}

TEST(dos_print_string, stops_at_the_dollar) {
    platform::testing::temp_tree tree;
    dos_services dos(tree.config());
    ::testing::internal::CaptureStdout();
    dos.print_string("Not enough memory\r\n$ and not this");
    dos.print_string("$");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Not enough memory\r\n");
}

}  // namespace
