// Printer devices from the DOS redirection list and VELNA's mount lists, kept only where the
// superstation answers its status call.
#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "spool/program.h"
#include "spool/spool_devices.h"
#include "spool/tests/fake_velna.h"

namespace {

using spool::testing::fake_velna;
using spool::testing::printer_redirection;

struct SpoolDevices : ::testing::Test {
    fake_velna velna;
    platform::dos_clock clock{""};
    spool::vnspool s{velna, clock};
};

TEST_F(SpoolDevices, MountListsOverrideRedirectionsAndOnlyAnsweringNodesCount) {
    velna.redirections = {
        printer_redirection("LPT2", "\\\\SERVER2\\LPT1"),
        printer_redirection("LPT4", "\\\\SERVER2\\LPT1"),    // no port of ours
        printer_redirection("LPT3", "\\\\SERVER9\\LPT1"),    // a node that does not answer
        printer_redirection("LPT3", "\\\\SERVER2\\C", 4),    // not a printer
    };
    velna.nodes = {"SERVER1", "SERVER3"};
    velna.mounted["SERVER1"] = {{'1', '2'}, {'2', '1'}, {'4', '1'}};
    velna.failing_device_lists = {"SERVER3"};  // its pairs are not taken
    velna.answering = {{"SERVER1", 0x0005}, {"SERVER2", 0x0002}};

    EXPECT_EQ(spool::spool_devices(s), 2);
    EXPECT_EQ(s.devices.available[0], 1);
    EXPECT_EQ(s.devices.available[1], 2);
    EXPECT_EQ(s.devices.by_lpt[1].node_name, "SERVER1        ");
    EXPECT_EQ(s.devices.by_lpt[2].node_name, "SERVER1        ");
    EXPECT_EQ(s.devices.by_lpt[1].shared_drives, 0x0005);
    EXPECT_EQ(s.devices.by_lpt[3].node_name, "SERVER9        ");
    EXPECT_EQ(s.devices.by_lpt[3].shared_drives, 0);
    EXPECT_EQ(velna.status_asked, (std::vector<std::string>{"SERVER1        ", "SERVER1        ", "SERVER9        "}));
}

TEST_F(SpoolDevices, NodeNameFromTheNetworkName) {
    const struct {
        const char* network;
        const char* node;
    } cases[] = {
        {"\\\\SERVER2\\LPT1", "SERVER2        "},
        {"\\\\SERVER2", "SERVER2        "},
        {"\\\\ABCDEFGHIJKLMNOPQRST\\LPT1", "ABCDEFGHIJKLMNO"},
        {"\\\\ABCDEFGHIJKLMNO\\LPT1", "ABCDEFGHIJKLMNO"},
    };
    for (const auto& c : cases) {
        velna.redirections = {printer_redirection("LPT1", c.network)};
        std::string id(c.node);
        velna.answering = {{id.substr(0, id.find_last_not_of(' ') + 1), 0}};
        velna.status_asked.clear();
        EXPECT_EQ(spool::spool_devices(s), 1) << c.network;
        EXPECT_EQ(s.devices.by_lpt[1].node_name, c.node) << c.network;
    }
}

TEST_F(SpoolDevices, AskedAgainStartsAfresh) {
    velna.mount_lpt1_at_server1();
    ASSERT_EQ(spool::spool_devices(s), 1);
    velna.answering.clear();  // the superstation went away
    EXPECT_EQ(spool::spool_devices(s), 0);
    EXPECT_EQ(s.devices.by_lpt[1].shared_drives, 0);
    velna.nodes.clear();
    EXPECT_EQ(spool::spool_devices(s), 0);
    EXPECT_TRUE(s.devices.by_lpt[1].node_name.empty());
}

}  // namespace
