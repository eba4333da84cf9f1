// vnsecu in a real terminal: create a security file, add a record, quit with status 2.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/testing/temp_tree.h"
#include "tests/e2e/tmux_pane.h"

namespace {

using namespace vn_e2e;

TEST(VnsecuInTmux, CreatesAFileAddsAPasswordRecordAndQuitsWithTwo) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    if (bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
    platform::testing::temp_tree tree;
    auto config = tree.config();
    tmux_pane pane({bin_dir() + "/vnsecu"},
                   {{"TERM", "screen"}, {"VN_DRIVE_C", config.drives.at('C')}, {"VN_CLOCK", config.clock}});
    ASSERT_TRUE(pane.wait_for("VELNA Security Maintenance Program")) << pane.capture();

    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("Please enter drive")) << pane.capture();
    pane.send_text("c:\\sec.dat");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("Please enter password")) << pane.capture();
    pane.send_text("pw");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("F9 = Define Password Entries")) << pane.capture();

    pane.send_keys({"F9"});
    ASSERT_TRUE(pane.wait_for("Password Record Definition")) << pane.capture();
    pane.send_text("bob");
    pane.send_keys({"Enter", "Enter", "Enter", "Enter", "Enter"});
    // The record is written and a new, empty screen is up: back twice, then quit.
    ASSERT_TRUE(pane.wait_until([](const std::string& s) { return s.find("BOB") == std::string::npos; }))
        << pane.capture();
    pane.send_keys({"F5"});
    ASSERT_TRUE(pane.wait_for("Security Record Definition Options")) << pane.capture();
    pane.send_keys({"F5"});
    ASSERT_TRUE(pane.wait_for("VELNA Security Maintenance Program")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 2) << pane.capture();

    std::string bytes = tree.read_file("drive_C/SEC.DAT");
    ASSERT_EQ(bytes.size(), 34u + 34);
    for (auto& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) + console::code_offset);
    EXPECT_EQ(bytes.substr(0, 5), "velna");
    EXPECT_EQ(bytes.substr(17, 8), std::string("PW\0\0\0\0\0\0", 8));
    EXPECT_EQ(bytes[34], 3);
    EXPECT_EQ(bytes.substr(35, 8), "BOB     ");
    EXPECT_EQ(bytes.substr(55, 12), "*           ");
}

}  // namespace
