// The printed report, through PRN into the file LPT1 prints to.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/dos/testing/private_cupsd.h"

#include "security/print.h"
#include "security/print_report.h"
#include "view_fixture.h"
#include "tests/support/eventually.h"

namespace security::testing {
namespace {

class print : public screen_run {
protected:
    std::string printed() { return tree_.read_file("lpt1.out"); }
};

image report_file() {
    image img = header_image();
    img[25] = 12;    // user security
    img[26] = 0x81;  // user groups 1 and 8
    file_record f = path_record("C:\\PAY\\WAGES.DAT", 3);
    f.read_security = 10;
    f.write_security = 20;
    f.groups = 0x05;
    f.lock_timeout = 7;
    std::copy_n("ANN", 3, f.owner.begin());
    add(img, f);
    add(img, path_record("C:\\OLD.DAT"), true);
    file_record d = path_record("C:\\PAY\\");
    add(img, d);
    password_record u = user_record("BOB", "SECRET");
    u.user_security = 5;
    u.user_groups = 0x06;
    std::copy_n("NODE7", 5, u.node_id.begin());
    add(img, u);
    add(img, user_record("GONE"), true);
    return img;
}

const std::string expected_report =
        "                 VELNA SECURITY FILE RECORDS\r\n"
        "\r\n"
        "\r\n"
        "Default Entry\r\n"
        "Logoff Timeout =[255]  Record Lock Timeout =[255]\r\n"
        "Attribute =[6]  Read Security =[0]  Write Security =[0]  Group Level =[0]\r\n"
        "User Security =[12]  Group Level =[18]\r\n"
        "\r\n"
        "File = C:\\PAY\\WAGES.DAT\r\n"
        "Attribute =[3]  Read Security =[10]  Write Security =[20] Group Level =[13]\r\n"
        "Lockout Timeout =[7]  Owner = ANN     \r\n"
        "\r\n"
        "Directory = C:\\PAY\\\r\n"
        "Attribute =[6]  Read Security =[0]  Write Security =[0] Group Level =[0]\r\n"
        "Lockout Timeout =[0]  Owner =         \r\n"
        "\r\n"
        "Password\r\n"
        "Name = BOB       Password = ......    Node = NODE7       \r\n"
        "User Security =[5]  Group Level =[23]\r\n"
        "\f";

TEST_F(print, prints_the_default_entry_and_every_live_record) {
    open_file(report_file());
    print_security_file(p);
    EXPECT_EQ(printed(), expected_report);
    EXPECT_EQ(p.state, state_code::go_on);
    EXPECT_EQ(s().row_trimmed(console::input_row), "");
    EXPECT_EQ(on_disk(), report_file());
}

// The same report on a CUPS queue of a print server of the test's own.
class print_on_cups : public screen_run {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<platform::testing::private_cupsd>();
        if (server_->available()) ::setenv("CUPS_SERVER", server_->server().c_str(), 1);
    }
    static void TearDownTestSuite() { server_.reset(); }
    print_on_cups() : screen_run("cups:vnq") {}
    void SetUp() override {
        if (!server_->available()) GTEST_SKIP() << "no private print server: " << server_->why();
    }
    static std::unique_ptr<platform::testing::private_cupsd> server_;
};
std::unique_ptr<platform::testing::private_cupsd> print_on_cups::server_;

TEST_F(print_on_cups, the_report_arrives_byte_for_byte) {
    open_file(report_file());
    print_security_file(p);
    vn_test::eventually([&] { return server_->printed().size() >= expected_report.size(); });
    EXPECT_EQ(server_->printed(), expected_report);
}

TEST_F(print, a_spec_of_64_characters_prints_whole) {
    image img = header_image();
    std::string spec = "C:\\" + std::string(61, 'S');
    add(img, path_record(spec));
    open_file(img);
    print_security_file(p);
    EXPECT_NE(printed().find("\r\nFile = " + spec + "\r\nAttribute"), std::string::npos);
}

TEST_F(print, a_printer_that_cannot_be_opened_gives_a_message) {
    std::filesystem::create_directory(tree_.root() / "lpt1.out");  // LPT1 cannot write there
    open_file(report_file());
    press({k::enter});
    print_security_file(p);
    EXPECT_EQ(row(console::message_row), "Error on printer - strike any key");
    EXPECT_EQ(s().keys_left(), 0u);
    EXPECT_EQ(p.state, state_code::go_on);
    EXPECT_GT(p.open_handle, 0);
}

// A byte of no known kind loses the rest of its block. The first block starts at offset 0, as
// View reads it, so the record at 1024 begins the second block and is printed (and shown).
TEST_F(print, an_unknown_kind_loses_the_rest_of_the_block_that_starts_at_0) {
    image img = header_image();
    add(img, path_record("C:\\A.TXT"));
    img.resize(1024, 0);  // kind 0 at 114
    add(img, path_record("C:\\B.TXT"));
    open_file(img);
    print_security_file(p);
    const std::string out = printed();
    EXPECT_NE(out.find("File = C:\\A.TXT\r\n"), std::string::npos);
    EXPECT_NE(out.find("File = C:\\B.TXT\r\n"), std::string::npos);
    EXPECT_TRUE(out.ends_with("Owner =         \r\n\f"));
}

TEST(report, group_digits) {
    EXPECT_EQ(report_groups(0), "0");
    EXPECT_EQ(report_groups(0x05), "13");
    EXPECT_EQ(report_groups(0xFF), "12345678");
}

}  // namespace
}  // namespace security::testing
