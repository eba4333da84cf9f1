// vnnews as a user runs it: its start-up statuses, and two authors in two terminals who start
// items in the same moment.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "news/tests/news_clocks.h"
#include "platform/dos/testing/temp_tree.h"
#include "tests/e2e/tmux_pane.h"
#include "velna/testing/lan.h"

namespace {

using namespace vn_e2e;
using news::testing::news_clock;

struct VnnewsInTmux : ::testing::Test {
    platform::testing::temp_tree tree;
    velna::testing::lan net;
    std::string program;

    void SetUp() override {
        if (bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
        program = bin_dir() + "/vnnews";
        std::filesystem::create_directories(tree.drive('C') / "MAIL");
        velna::testing::node_options clerk;
        clerk.user = "CLERK";
        net.start("WS1", clerk);
    }
    tmux_pane::environment env() {
        auto config = tree.config();
        return {{"TERM", "screen"},
                {"VN_DRIVE_C", config.drives.at('C')},
                {"VN_CLOCK", config.clock},
                {"VELNA_SOCKET", net.socket("WS1")}};
    }
};

TEST_F(VnnewsInTmux, StartUpFailuresEndWithTheirStatus) {
    auto config = tree.config();
    velna::testing::env_changes base = {{"VN_DRIVE_C", config.drives.at('C')},
                                        {"VN_CLOCK", config.clock},
                                        {"VELNA_SOCKET", net.socket("WS1")}};
    auto r = velna::testing::run_program({program}, base);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "No device ID specified\n");
    r = velna::testing::run_program({program, "d"}, base);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "No NEWS directory on device d\n");
    auto no_velna = base;
    no_velna.push_back({"VELNA_SOCKET", net.dir().path("none.sock")});
    r = velna::testing::run_program({program, "c"}, no_velna);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "velna not loaded.\a");
}

// The same with the node's clock at each of news_clocks.
struct VnnewsInTmuxAt : ::testing::WithParamInterface<news_clock>, VnnewsInTmux {
    void SetUp() override {
        VnnewsInTmux::SetUp();
        std::ofstream(tree.config().clock) << (GetParam().at - std::time(nullptr)) << '\n';
    }
};
INSTANTIATE_TEST_SUITE_P(Clocks, VnnewsInTmuxAt, ::testing::ValuesIn(news::testing::news_clocks),
                         news::testing::clock_name);

TEST_P(VnnewsInTmuxAt, TwoAuthorsAtOnceGetTwoNumbersAndBothItemsComplete) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    tmux_pane a({program, "c"}, env());
    tmux_pane b({program, "c:"}, env());
    for (auto* pane : {&a, &b}) {
        ASSERT_TRUE(pane->wait_for("F1:Edit News")) << pane->capture();
        pane->send_keys({"F1"});
        ASSERT_TRUE(pane->wait_for("enter news expiration date")) << pane->capture();
        pane->send_text("12/31/79");
    }
    a.send_keys({"Enter"});
    b.send_keys({"Enter"});
    for (auto* pane : {&a, &b}) ASSERT_TRUE(pane->wait_for("Page 01")) << pane->capture();
    a.send_text("from a");
    b.send_text("from b");
    for (auto* pane : {&a, &b}) {
        pane->send_keys({"F1", "F6"});
        ASSERT_TRUE(pane->wait_for("F2:Review News")) << pane->capture();
        pane->send_keys({"F4"});
        EXPECT_EQ(pane->wait_exit(), 0) << pane->capture();
    }
    std::string first = tree.read_file("drive_C/MAIL/#0000");
    std::string second = tree.read_file("drive_C/MAIL/#0001");
    for (const auto* item : {&first, &second}) {
        ASSERT_GT(item->size(), 84u);
        EXPECT_EQ(item->substr(0, 16), std::to_string(GetParam().year) + "061520791231");
        EXPECT_EQ(item->back(), '\x1A');
    }
    EXPECT_EQ(first.substr(18 + 39, 5), "#0000");
    EXPECT_EQ(second.substr(18 + 39, 5), "#0001");
    bool a_first = first.find("from a") != std::string::npos;
    EXPECT_NE(a_first ? second.find("from b") : first.find("from b"), std::string::npos);
    EXPECT_NE(a_first ? first.find("from a") : second.find("from a"), std::string::npos);
}

}  // namespace
