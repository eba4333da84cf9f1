// Any program's printing is spooled: VNSECU at WS1, in a real terminal, prints its report,
// which reaches SERVER1's printer through the spooler with its form feed.
#include <gtest/gtest.h>

#include <filesystem>

#include "spool/tests/spool_lan.h"
#include "tests/e2e/tmux_pane.h"
#include "tests/support/eventually.h"

namespace {

using spool_test::spool_lan_at;

// Every test here runs at each of spool_clocks.
struct SpoolLanPrint : spool_lan_at {};
INSTANTIATE_TEST_SUITE_P(Clocks, SpoolLanPrint, ::testing::ValuesIn(spool_test::spool_clocks),
                         spool::testing::clock_name);

TEST_P(SpoolLanPrint, VnsecuReportAtAWorkstationPrintsAtTheSuperstation) {
    if (!vn_e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    std::string drive = net.dir().path("ws1-c");
    std::filesystem::create_directories(drive);
    vn_e2e::tmux_pane pane({velna::testing::bin_path("vnsecu")},
                           {{"TERM", "screen"}, {"VN_DRIVE_C", drive}, {"VN_CLOCK", net.clock("WS1")},
                            {"VELNA_SOCKET", net.socket("WS1")}});
    ASSERT_TRUE(pane.wait_for("VELNA Security Maintenance Program")) << pane.capture();
    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("Please enter drive")) << pane.capture();
    pane.send_text("c:\\sec.dat");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("Please enter password")) << pane.capture();
    pane.send_text("pw");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for("F9 = Define Password Entries")) << pane.capture();
    pane.send_keys({"F5"});
    ASSERT_TRUE(pane.wait_for("F7 = Print existing security file")) << pane.capture();
    pane.send_keys({"F7"});

    std::string report;
    vn_test::eventually([&] { return (report = printed()).size() >= 30 && report.find('\f') != std::string::npos; });
    EXPECT_EQ(report.rfind("                 VELNA SECURITY FILE RECORDS\r\n", 0), 0u) << report;
    EXPECT_NE(report.find("Default Entry\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.back(), '\f');
    EXPECT_FALSE(std::filesystem::exists(net.dir().path("WS1-local-lpt1.out"))) << "not printed locally";
    auto r = vnspool("WS1", {"LPT1,R"});
    EXPECT_NE(r.out.find("PRNT--01"), std::string::npos) << r.out;
    pane.send_keys({"F4"});
    pane.wait_exit();
}

}  // namespace
