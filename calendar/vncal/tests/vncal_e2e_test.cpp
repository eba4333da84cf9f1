// vncal itself in real terminals, against real velnad nodes: start-up, a recorded line, and two
// nodes on one calendar, each its own process.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "calendar/lib/cal_records.h"
#include "tests/e2e/tmux_pane.h"
#include "velna/testing/lan.h"
#include "vncal_fixture.h"

namespace {

using velna::testing::lan;
using velna::testing::node_options;
using vn_e2e::tmux_pane;
using vncal::testing::calendar_clock;
using namespace std::chrono_literals;

struct VncalInTmux : ::testing::Test {
    std::int32_t days_on = 0;  // of the clock after Wednesday 15 June 1988, 10:00
    lan net;
    std::filesystem::path drive;
    std::string program;

    void SetUp() override {
        if (!vn_e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
        if (vn_e2e::bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
        program = vn_e2e::bin_dir() + "/vncal";
        drive = net.dir().root() / "c";
        for (const char* user : {"ALICE", "BOB", "CLERK"}) std::filesystem::create_directories(drive / "calendar" / user);
        cal::master_record m;
        cal::set_master_defaults(m);
        auto b = cal::encode_master(m);
        const std::string year = on("19880615").substr(0, 4);
        std::ofstream(drive / "calendar" / ("YEAR" + year + ".MAS"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        const long long start = 582372000LL + days_on * 86400LL;
        std::ofstream(net.dir().path("node.clock")) << (start - std::time(nullptr)) << '\n';
    }
    std::string on(std::string_view date_1988) const {
        return vncal::testing::date_on(days_on, date_1988);
    }
    std::string shown(std::string_view date_1988) const {
        return vncal::testing::shown_on(days_on, date_1988);
    }
    std::string long_date(std::string_view date_1988) const {
        return vncal::testing::long_date_on(days_on, date_1988);
    }

    tmux_pane::environment env(const std::string& socket) {
        return {{"TERM", "screen"},
                {"TZ", "UTC"},
                {"VN_DRIVE_C", drive.string()},
                {"VN_CLOCK", net.dir().path("node.clock")},
                {"VN_LPT1", "file:" + net.dir().path("lpt1.out")},
                {"VELNA_SOCKET", socket}};
    }
    std::string day_file(const std::string& user, const std::string& date) {
        std::ifstream in(drive / "calendar" / user / (date + ".ACT"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(VncalInTmux, WithoutVelnaItSaysSoAndEnds) {
    tmux_pane pane({"sh", "-c", program + " a b; echo status=$?; sleep 30"},
                   env(net.dir().path("nobody.sock")));
    EXPECT_TRUE(pane.wait_for("VELNA Software is Not Loaded")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("status=4")) << pane.capture();
}

// The same at each of the calendar clocks; dates are named as on the 1988 clock.
struct VncalInTmuxAt : ::testing::WithParamInterface<calendar_clock>, VncalInTmux {
    VncalInTmuxAt() { days_on = GetParam().days_on; }
};
INSTANTIATE_TEST_SUITE_P(Clocks, VncalInTmuxAt,
                         ::testing::ValuesIn(vncal::testing::calendar_clocks),
                         vncal::testing::clock_name);

TEST_P(VncalInTmuxAt, RecordALineThenQuit) {
    node_options o;
    o.user = "CLERK";
    net.start("WS1", o);
    tmux_pane pane({program}, env(net.socket("WS1")));
    ASSERT_TRUE(pane.wait_for("VELNA COMMUNICATIONS CALENDAR UTILITY")) << pane.capture();
    pane.send_keys({"F3"});
    ASSERT_TRUE(pane.wait_for("CLERK    Schedule display for " + shown("19880615") + " " +
                              long_date("19880615")))
        << pane.capture();
    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("Schedule update")) << pane.capture();
    pane.send_text("Budget review");
    pane.send_keys({"PageDown"});
    ASSERT_TRUE(pane.wait_for("recorded? Y/N")) << pane.capture();
    pane.send_text("y");
    ASSERT_TRUE(pane.wait_for(shown("19880616") + " " + long_date("19880616"))) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    const std::string bytes = day_file("CLERK", on("19880615"));
    ASSERT_EQ(bytes.size(), 1554u);
    EXPECT_EQ(bytes.substr(74, 35), "UI1000" + on("19880615") + "CLERK   Budget review");
}

// CLERK's VNCAL shows BOB's day while BOB's own VNCAL, another process on another node,
// records that day; CLERK's next look shows the change.
TEST_P(VncalInTmuxAt, OwnerRecordsWhileAnotherNodeViews) {
    node_options clerk, bob;
    clerk.user = "CLERK";
    bob.user = "BOB";
    net.start("WS1", clerk);
    net.start("WS2", bob);
    tmux_pane viewer({program}, env(net.socket("WS1")));
    ASSERT_TRUE(viewer.wait_for("CALENDAR UTILITY")) << viewer.capture();
    viewer.send_keys({"F3"});
    ASSERT_TRUE(viewer.wait_for("CLERK    Schedule")) << viewer.capture();
    viewer.send_keys({"Home", "F10", "Home"});
    viewer.send_text("BOB");
    viewer.send_keys({"F3"});
    ASSERT_TRUE(viewer.wait_for("BOB      Schedule display")) << viewer.capture();

    tmux_pane owner({program}, env(net.socket("WS2")));
    ASSERT_TRUE(owner.wait_for("CALENDAR UTILITY")) << owner.capture();
    owner.send_keys({"F3"});
    ASSERT_TRUE(owner.wait_for("BOB      Schedule display")) << owner.capture();
    owner.send_keys({"F1"});
    ASSERT_TRUE(owner.wait_for("Schedule update")) << owner.capture();
    owner.send_text("Dentist");
    owner.send_keys({"F1"});
    ASSERT_TRUE(owner.wait_for("recorded? Y/N")) << owner.capture();
    owner.send_text("y");
    ASSERT_TRUE(owner.wait_for("Schedule display")) << owner.capture();
    EXPECT_EQ(owner.capture().find("File in use"), std::string::npos) << owner.capture();
    owner.send_keys({"F4"});
    EXPECT_EQ(owner.wait_exit(), 0) << owner.capture();

    viewer.send_keys({"F3"});
    EXPECT_TRUE(viewer.wait_for(" 8:00 Dentist")) << viewer.capture();
    viewer.send_keys({"F4"});
    EXPECT_EQ(viewer.wait_exit(), 0) << viewer.capture();
    EXPECT_EQ(day_file("BOB", on("19880615")).substr(74, 29),
              "UI1000" + on("19880615") + "BOB     Dentist");
}

// ALICE sets up a meeting with BOB in a real terminal: Esc shows him available, F1 and Y book
// his lines, the display screen lists him.
TEST_P(VncalInTmuxAt, MeetingSetUpAndBooked) {
    node_options alice;
    alice.user = "ALICE";
    net.start("WS1", alice);
    tmux_pane pane({program}, env(net.socket("WS1")));
    ASSERT_TRUE(pane.wait_for("CALENDAR UTILITY")) << pane.capture();
    pane.send_keys({"F2"});
    ASSERT_TRUE(pane.wait_for("  Setup of meeting scheduled by ALICE")) << pane.capture();
    pane.send_text(shown("19880616").substr(0, 5));
    pane.send_keys({"Tab"});
    pane.send_text("9:15");
    pane.send_keys({"Tab"});
    pane.send_text("1:00");
    pane.send_keys({"Tab"});
    pane.send_text("Budget");
    pane.send_keys({"Tab", "Tab"});
    pane.send_text("bob");
    pane.send_keys({"Escape"});
    ASSERT_TRUE(pane.wait_for("available for meeting")) << pane.capture();
    EXPECT_TRUE(pane.wait_for(shown("19880616") + "  9:15 AM   1:00")) << pane.capture();
    pane.send_keys({"F1"});
    ASSERT_TRUE(pane.wait_for("recorded as shown ? Y/N")) << pane.capture();
    pane.send_text("y");
    ASSERT_TRUE(pane.wait_for("BOB      scheduled to attend meeting")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("Display of meeting scheduled by ALICE")) << pane.capture();
    pane.send_keys({"F4"});
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    const std::string bytes = day_file("BOB", on("19880616"));
    ASSERT_EQ(bytes.size(), 1554u);
    for (int k = 3; k <= 5; ++k)
        EXPECT_EQ(bytes.substr(74 * static_cast<std::size_t>(k), 28),
                  "UM1000" + on("19880615") + "ALICE   Budget")
            << k;
    EXPECT_TRUE(std::filesystem::is_empty(drive / "calendar" / "ALICE"));
}

}  // namespace
