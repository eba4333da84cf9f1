// Start-up against real VELNA nodes, and the purge of old schedule files at the end of a run.
#include "velna/testing/lan.h"
#include "vncal_fixture.h"

namespace vncal::testing {
namespace {

using velna::testing::lan;
using velna::testing::node_options;

// Everything in the calendar tree, to show that a failed start touches nothing.
std::string listing(const std::filesystem::path& root) {
    std::string out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        out += e.path().string() + (e.is_regular_file() ? ":" + std::to_string(e.file_size()) : "") + "\n";
    return out;
}

// Every test here runs at each of calendar_clocks; dates are named as on the 1988 clock.
struct StartAndPurge : VncalAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, StartAndPurge, ::testing::ValuesIn(calendar_clocks), clock_name);

TEST_P(StartAndPurge, StartUpChecksInTheirOrder) {
    const auto start = clock_start();
    platform::dos_services dos{config(), [start] { return start; }};
    std::ostringstream msg;
    start_info info;

    velna::testing::scratch_dir nowhere;
    auto none = state_at(nowhere.path("nobody.sock"));
    EXPECT_EQ(check_start({"c", "d"}, dos, none, msg, info), status_no_velna);
    EXPECT_EQ(msg.str(), "VELNA Software is Not Loaded\n");

    lan net;
    node_options clerk;
    clerk.user = "clerk";
    net.start("WS1", clerk);
    node_options rdr;
    rdr.node_extra = "edition = \"redirector\"";
    net.start("WS2", rdr);
    node_options stranger;
    stranger.user = "nobody";
    net.start("WS3", stranger);

    auto redirector = state_at(net.socket("WS2"));
    msg.str("");
    EXPECT_EQ(check_start({}, dos, redirector, msg, info), status_no_velna);
    EXPECT_EQ(msg.str(), "VNCAL Not Supported with VNRDR\n");

    auto ws1 = state_at(net.socket("WS1"));
    msg.str("");
    EXPECT_EQ(check_start({"c", "d"}, dos, ws1, msg, info), status_usage);
    EXPECT_EQ(msg.str(), "Syntax is 'VNCAL [d]'\n\td is drive where the CALENDAR directory is located\n");

    tree.drive('Y');
    const std::string before = listing(tree.root());
    platform::dos_services dos_y{config(), [start] { return start; }};
    msg.str("");
    EXPECT_EQ(check_start({"y"}, dos_y, ws1, msg, info), status_no_directory);
    EXPECT_EQ(msg.str(), "Could not locate directory: y:\\calendar\n");

    auto ws3 = state_at(net.socket("WS3"));
    msg.str("");
    EXPECT_EQ(check_start({}, dos, ws3, msg, info), status_no_user);
    EXPECT_EQ(msg.str(), "Could not locate directory: C:\\calendar\\nobody\n");
    EXPECT_EQ(listing(tree.root()), before) << "a failed start touches no file";

    const std::string master_name = "YEAR" + std::to_string(year(1988)) + ".MAS";
    std::filesystem::remove(tree.drive('C') / "calendar" / master_name);
    msg.str("");
    EXPECT_EQ(check_start({"cxyz"}, dos, ws1, msg, info), status_no_master);
    EXPECT_EQ(msg.str(),
              "No master file, Use vncalmas to create c:\\calendar\\" + master_name + "\n");

    tree.write_file("drive_C/calendar/" + master_name, "short");
    msg.str("");
    EXPECT_EQ(check_start({}, dos, ws1, msg, info), status_no_master);
    EXPECT_EQ(msg.str(), "No master file, Use vncalmas to create \n");

    write_master(year(1988), master88);
    msg.str("");
    EXPECT_EQ(check_start({}, dos, ws1, msg, info), 0) << msg.str();
    EXPECT_EQ(msg.str(), "");
    EXPECT_EQ(info.cal_dir, "C:\\calendar");
    EXPECT_EQ(info.me, "\\CLERK");
    EXPECT_EQ(info.master, master88);

    std::filesystem::create_directories(tree.drive('C') / "calendar" / "NOBODY");
    EXPECT_EQ(check_start({}, dos, ws3, msg, info), 0) << msg.str();
    EXPECT_EQ(info.me, "\\NOBODY");
}

TEST_P(StartAndPurge, PurgeDeletesOnlyTheOwnOldFiles) {
    // Today 15 June 1988, retention 30: the cutoff is 16 May; files up to 15 May go.
    for (const char* d : {"19880101", "19880515", "19880516", "19880615", "19880701"})
        write_day("CLERK", on(d), {});
    write_day("BOB", on("19880101"), {});
    tree.write_file("drive_C/calendar/CLERK/1988AB01.ACT", "x");
    tree.write_file("drive_C/calendar/CLERK/NOTES.ACT", "x");
    tree.write_file("drive_C/calendar/CLERK/19880101.TXT", "x");
    auto n = make_node();
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_FALSE(has_day("CLERK", on("19880101")));
    EXPECT_FALSE(has_day("CLERK", on("19880515")));
    for (const char* d : {"19880516", "19880615", "19880701"})
        EXPECT_TRUE(has_day("CLERK", on(d))) << d;
    EXPECT_TRUE(has_day("BOB", on("19880101")));
    EXPECT_TRUE(tree.exists("drive_C/calendar/CLERK/1988AB01.ACT"));
    EXPECT_TRUE(tree.exists("drive_C/calendar/CLERK/NOTES.ACT"));
    EXPECT_TRUE(tree.exists("drive_C/calendar/CLERK/19880101.TXT"));
}

TEST_P(StartAndPurge, NegativeRetentionNeverDeletesTodayOrLater) {
    cal::master_record m = master88;
    m.retention_days = -10;
    for (const char* d : {"19880614", "19880615", "19880620"}) write_day("CLERK", on(d), {});
    auto n = make_node();
    n->press({key::f6});  // F6 on the menu ends the run as F4 does
    EXPECT_EQ(n->run(m), 0);
    EXPECT_FALSE(has_day("CLERK", on("19880614")));
    EXPECT_TRUE(has_day("CLERK", on("19880615")));
    EXPECT_TRUE(has_day("CLERK", on("19880620")));
}

TEST_P(StartAndPurge, PurgeSkipsAFileAnotherNodeHolds) {
    write_day("CLERK", on("19880101"), {});
    write_day("CLERK", on("19880102"), {});
    platform::dos_services other{config()};
    int held = other.open("C:\\calendar\\CLERK\\" + on("19880101") + ".ACT", 0);
    ASSERT_GT(held, 0);
    auto n = make_node();
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0) << n->out.str();
    other.close(held);
    EXPECT_TRUE(has_day("CLERK", on("19880101")));
    EXPECT_FALSE(has_day("CLERK", on("19880102")));
}

// The retention of the year last shown counts.
TEST_P(StartAndPurge, PurgeUsesTheMasterOfTheYearLastShown) {
    cal::master_record m89 = master88;
    m89.retention_days = 400;
    write_master(year(1989), m89);
    write_day("CLERK", on("19880101"), {});
    auto n = make_node();
    n->press({key::f3, key::home, key::tab, key::f10, key::shift_tab});
    n->type(shown("19890103"));
    n->press({key::f3, key::f4});
    EXPECT_EQ(n->run(master88), 0);
    EXPECT_TRUE(has_day("CLERK", on("19880101")));
}

}  // namespace
}  // namespace vncal::testing
