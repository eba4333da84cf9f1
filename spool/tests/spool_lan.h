// Two real nodes on loopback for spooling: SERVER1, a superstation with a file printer on LPT1
// and a shared drive C:, and WS1 (user ALICE) whose LPT1 prints there. Both clocks stand at
// 5 January 1989 or, for each of spool_clocks, at 5 January of its year.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "spool/tests/spool_clocks.h"
#include "velna/testing/lan.h"
#include "tests/support/eventually.h"

namespace spool_test {

using spool::testing::spool_clock;
using spool::testing::spool_clocks;
using velna::testing::env_changes;
using velna::testing::node_options;
using velna::testing::run_result;

struct spool_lan : ::testing::Test {
    spool_clock clock = spool_clocks[0];
    velna::testing::lan net;
    node_options server, ws;

    void SetUp() override {
        for (const char* id : {"SERVER1", "WS1"}) set_clock(id);
        std::filesystem::create_directories(net.dir().path("server1-c"));
        velna::testing::printing_pair(server, ws, "file:lpt1.out", "server1-spool");
        server.tables += "[shares]\nC = \"server1-c\"\n";
        ws.user = "ALICE";
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }

    void set_clock(const std::string& id) {
        using namespace std::chrono;
        auto target = system_clock::from_time_t(clock.at);
        auto offset = duration_cast<seconds>(target - system_clock::now()).count();
        net.dir().write(id + ".clock", std::to_string(offset) + "\n");
    }

    env_changes env_of(const std::string& node) {
        return {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)},
                {"VN_LPT1", "file:" + net.dir().path(node + "-local-lpt1.out")}};
    }

    run_result vnspool(const std::string& node, std::vector<std::string> args) {
        args.insert(args.begin(), velna::testing::bin_path("vnspool"));
        return velna::testing::run_program(args, env_of(node));
    }

    run_result velna(const std::string& node, std::vector<std::string> args) {
        args.insert(args.begin(), velna::testing::bin_path("velna"));
        return velna::testing::run_program(args, env_of(node));
    }

    // Prints bytes on WS1's LPT1 as a program would.
    void print_at(const std::string& node, const std::string& bytes, const std::string& port = "LPT1") {
        std::string name = "print-" + std::to_string(prints_++) + ".txt";
        net.dir().write(name, bytes);
        auto r = velna(node, {"print", net.dir().path(name), port});
        ASSERT_EQ(r.status, 0) << r.err << "\n" << net.log(node);
    }

    void executed(const run_result& r, const std::string& what) {
        EXPECT_EQ(r.out, "Your request has been executed") << what << "\n" << net.log("SERVER1");
        EXPECT_EQ(r.status, 0) << what;
    }

    std::string printed() const { return net.dir().read("lpt1.out"); }

    // The printer's output once it holds at least n bytes (or after a bounded wait).
    std::string printed_at_least(std::size_t n) const {
        std::string out;
        vn_test::eventually([&] { return (out = printed()).size() >= n; });
        return out;
    }

    int prints_ = 0;
};

// The same at each of spool_clocks.
struct spool_lan_at : ::testing::WithParamInterface<spool_clock>, spool_lan {
    spool_lan_at() { clock = GetParam(); }
};

}  // namespace spool_test
