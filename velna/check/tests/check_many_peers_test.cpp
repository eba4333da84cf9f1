// `velna check` at a superstation of hundreds of peers: whole, its failure first whatever the
// number of lines, with a summary, and JSON that parses whole with ids that are unique and the
// same from run to run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <set>

#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using nlohmann::json;
using velna::test_util::has_line;
using velna::testing::bin_path;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;

constexpr int many = 250;

TEST(VelnaCheckManyPeers, TheWholeCheckWithItsFailureFirstAndStableIds) {
    lan net;
    node_options server;
    server.superstation = true;
    server.node_extra = "spool_dir = \"spool\"\n";
    server.tables = velna::testing::unreachable_peers(net, many);
    net.start("SERVER1", server);
    ASSERT_EQ(::chmod(net.dir().path("spool").c_str(), 0777), 0);
    auto velna = [&](std::vector<std::string> args) {
        args.insert(args.begin(), bin_path("velna"));
        return run_program(args, {{"VELNA_SOCKET", net.socket("SERVER1")}});
    };

    auto r = velna({"check"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The failures first: the folder, and the restart it would refuse.
    const std::string failures = r.out.substr(0, r.out.find("\nwarn "));
    EXPECT_EQ(velna::test_util::count_of(failures, "\n"), 1u) << r.out.substr(0, 600);
    EXPECT_TRUE(has_line(failures, {"FAIL spool_dir " + net.dir().path("spool") + ": mode 0777"}))
        << failures;
    EXPECT_TRUE(has_line(failures, {"FAIL profile ", "node.spool_dir", "a restart is refused"}))
        << failures;
    EXPECT_EQ(velna::test_util::count_of(r.out, "\nwarn peer P"), std::size_t{many});
    EXPECT_TRUE(r.out.ends_with("; 250 peers: 0 failed, 250 warnings\n"))
        << r.out.substr(r.out.size() - 200);

    std::vector<std::string> first_ids;
    for (int run = 0; run < 2; ++run) {
        r = velna({"check", "--json"});
        EXPECT_EQ(r.status, 1);
        json check = json::parse(r.out, nullptr, false);
        ASSERT_TRUE(check.is_object()) << r.out.size() << " bytes: " << r.out.substr(0, 200);
        EXPECT_EQ(check["exit"], 1);
        EXPECT_TRUE(
            check["summary"].get<std::string>().ends_with("; 250 peers: 0 failed, 250 warnings"))
            << check["summary"];
        const json& lines = check["checks"];
        ASSERT_GT(lines.size(), std::size_t{many});
        EXPECT_EQ(lines[0]["status"], "FAIL");
        EXPECT_EQ(lines[1]["status"], "FAIL");
        EXPECT_EQ(lines[1]["id"], "spool.dir");
        EXPECT_EQ(lines[2]["status"], "warn");
        std::vector<std::string> ids;
        for (const auto& l : lines) ids.push_back(l["id"]);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size())
            << "ids are unique";
        EXPECT_NE(std::find(ids.begin(), ids.end(), "peer.P250.link"), ids.end());
        if (run == 0)
            first_ids = ids;
        else
            EXPECT_EQ(ids, first_ids) << "the same ids in every run";
    }
}

}  // namespace
