// The built vnspool against real nodes: the start-up refusals, and the device search through
// a node's own mount lists and its superstation's status.
#include <gtest/gtest.h>

#include "velna/testing/lan.h"

namespace {

using velna::testing::env_changes;
using velna::testing::lan;
using velna::testing::node_options;

// Runs the built vnspool against nodes of a test network and compares its exact output and exit
// status when it refuses to work. The helper puts the program's path ahead of the arguments and
// points the program at one node's socket and clock. Both tests send a table of cases through it:
// the first looks at the node's own state, the second at mounts and LPT numbers on a network the
// fixture starts.
velna::testing::run_result vnspool(lan& net, const std::string& node, std::vector<std::string> args,
                                   env_changes env = {}) {
    args.insert(args.begin(), velna::testing::bin_path("vnspool"));
    env.insert(env.begin(), {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)}});
    return velna::testing::run_program(args, env);
}

// NOBODY is never started, so no velnad answers for it. Each refusal must be the same with and
// without arguments, so the node has to be checked before the arguments matter.
TEST(VnspoolStartUp, RefusedWithoutFullVelna) {
    lan net;
    node_options rdr;
    rdr.node_extra = "edition = \"redirector\"";
    net.start("WS2", rdr);
    const struct {
        const char* what;
        std::string node;
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {"no velnad", "NOBODY", {"LPT1,T"}, "VELNA Software must be loaded"},
        {"no velnad, no arguments", "NOBODY", {}, "VELNA Software must be loaded"},
        {"redirector edition", "WS2", {"LPT1,T"}, "VNSPOOL Not Supported with VNRDR"},
        {"redirector edition, no arguments", "WS2", {}, "VNSPOOL Not Supported with VNRDR"},
    };
    for (const auto& c : cases) {
        auto r = vnspool(net, c.node, c.args);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
    }
}

// WS1 mounts LPT1 at SERVER1; WS3 mounts nothing; WS4 mounts LPT2 at a node that is down.
struct VnspoolDevices : ::testing::Test {
    lan net;
    void SetUp() override {
        node_options s;
        s.superstation = true;
        s.peers = {"WS1"};
        s.tables = "[printers]\nLPT1 = \"file:lpt1.out\"\n";
        net.start("SERVER1", s);
        node_options w;
        w.peers = {"SERVER1"};
        w.tables = "[mounts]\nLPT1 = \"SERVER1\"\n";
        net.start("WS1", w);
        node_options lonely;
        net.start("WS3", lonely);
        node_options orphan;
        // SERVER2 is never started: the mount is listed but its superstation can't answer, and the
        // result must equal that of WS3, which has no mounts.
        orphan.peers = {"SERVER2"};
        orphan.tables = "[mounts]\nLPT2 = \"SERVER2\"\n";
        net.start("WS4", orphan);
    }
};

TEST_F(VnspoolDevices, RequestsNeedAnAnsweringSuperstation) {
    const struct {
        const char* what;
        std::string node;
        std::vector<std::string> args;
        const char* out;
        int status;
    } cases[] = {
        {"no mounts", "WS3", {"LPT1,T"}, "DEVICE NOT MOUNTED", 1},
        {"superstation down", "WS4", {"LPT2", "T"}, "DEVICE NOT MOUNTED", 1},
        // A device was found, so the LPT number itself is what is refused.
        {"LPT4", "WS1", {"LPT4,T"}, "INVALID PARAMETER", 1},
        {"not an LPT", "WS1", {"PRN,T"}, "INVALID PARAMETER", 1},
        {"no arguments: the screens, which need a terminal", "WS1", {}, "", 1},
    };
    for (const auto& c : cases) {
        auto r = vnspool(net, c.node, c.args);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    // SERVER1 prints LPT1 to this file, so its absence after the whole table shows that no refused
    // request reached the printer.
    EXPECT_FALSE(std::filesystem::exists(net.dir().path("lpt1.out")));
}

}  // namespace
