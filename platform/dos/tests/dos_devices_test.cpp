#include <gtest/gtest.h>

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
