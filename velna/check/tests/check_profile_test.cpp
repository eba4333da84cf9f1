// The profile on disk as the next start would read it: each fault that would refuse that start
// is a FAIL naming its line and key, and velnad given that profile does refuse it; a clock whose
// folder went away fails too.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using velna::test_util::has_line;
using velna::testing::bin_path;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;

// The text with the first line holding from replaced by to (or to added as a line after it).
std::string edited(std::string text, const std::string& from, const std::string& to,
                   bool after = false) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    auto start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    auto end = text.find('\n', at);
    if (after) return text.insert(end + 1, to + "\n");
    return text.replace(start, end - start, to);
}

// The number of the line holding what.
int line_of(const std::string& text, const std::string& what) {
    auto at = text.find(what);
    return at == std::string::npos
               ? 0
               : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

TEST(VelnaCheckProfile, WhatWouldRefuseTheNextStartFailsNamingItsLineAndKey) {
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> edit;
        std::string key, marker, said;
    } cases[] = {
        {"an unknown key",
         [](const std::string& t) { return edited(t, "user = ", "spol_dir = \"spool\"", true); },
         "node.spol_dir", "spol_dir", "unknown key"},
        {"a mount of a node not in [peers]",
         [](const std::string& t) { return t + "[mounts]\nLPT2 = \"NOWHERE\"\n"; }, "mounts.LPT2",
         "LPT2 =", "node NOWHERE is not in [peers]"},
        {"a drive of a node not in [peers]",
         [](const std::string& t) {
             return t + "[drives]\nG = { node = \"NOWHERE\", share = \"C\", path = \"g\" }\n";
         },
         "drives.G.node", "G = {", "node NOWHERE is not in [peers]"},
        {"a bad address",
         [](const std::string& t) {
             return edited(t, "SERVER1 = {", "SERVER1 = \"127.0.0.1:port\"");
         },
         "peers.SERVER1", "SERVER1 = \"127", "not an address"},
        {"a missing key file",
         [](const std::string& t) { return edited(t, "key_file = ", "key_file = \"gone.key\""); },
         "node.key_file", "key_file", "cannot read"},
        {"a missing identity file",
         [](const std::string& t) {
             return edited(t, "identity_file = ", "identity_file = \"gone.id\"");
         },
         "node.identity_file", "identity_file", "gone.id"},
        {"a missing password file",
         [](const std::string& t) { return t + "[logins]\nSERVER1 = \"gone.pw\"\n"; },
         "logins.SERVER1", "gone.pw", "cannot read"},
        {"a clock in a missing folder",
         [](const std::string& t) { return edited(t, "clock = ", "clock = \"gone/WS1.clock\""); },
         "node.clock", "clock =", "no folder"},
    };
    lan net;
    node_options ws;
    ws.peers = {"SERVER1"};  // not running: only a warning, since nothing prints there
    net.start("WS1", ws);
    const std::string path = net.profile("WS1");
    const std::string healthy = net.dir().read("WS1.toml");
    for (const auto& c : cases) {
        std::string text = c.edit(healthy);
        net.dir().write("WS1.toml", text);
        const std::string where =
            "line " + std::to_string(line_of(text, c.marker)) + ": " + c.key + ": ";
        auto r = run_program({bin_path("velna"), "check"}, {{"VELNA_SOCKET", net.socket("WS1")}});
        EXPECT_EQ(r.status, 1) << c.what << ":\n" << r.out << r.err;
        EXPECT_TRUE(r.out.starts_with("FAIL profile " + path + ": " + where)) << c.what << ":\n"
                                                                              << r.out;
        EXPECT_TRUE(has_line(r.out, {"FAIL profile ", c.said, "a restart is refused", "fix: "}))
            << c.what << ":\n"
            << r.out;
        // The start it foretells is refused indeed.
        auto start = run_program({bin_path("velnad"), "--profile", path});
        EXPECT_EQ(start.status, 2) << c.what << ": " << start.err;
        EXPECT_NE(start.err.find(c.key + ": "), std::string::npos) << c.what << ": " << start.err;
        EXPECT_NE(start.err.find(c.said), std::string::npos) << c.what << ": " << start.err;
    }
    net.dir().write("WS1.toml", healthy);
    auto r = run_program({bin_path("velna"), "check"}, {{"VELNA_SOCKET", net.socket("WS1")}});
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(VelnaCheckProfile, AClockWhoseFolderWentAwayFails) {
    lan net;
    std::filesystem::create_directory(net.dir().root() / "clocks");
    node_options ws;
    ws.clock = "clocks/WS1.clock";
    net.start("WS1", ws);
    auto check = [&] {
        return run_program({bin_path("velna"), "check"}, {{"VELNA_SOCKET", net.socket("WS1")}});
    };
    auto r = check();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(
        has_line(r.out, {"ok   clock " + net.dir().path("clocks/WS1.clock"), "no offset set yet"}))
        << r.out;

    std::filesystem::remove(net.dir().root() / "clocks");
    r = check();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(
        r.out, {"FAIL clock " + net.dir().path("clocks/WS1.clock"),
                "its folder " + net.dir().path("clocks") + " is gone: setting the date fails",
                "fix: mkdir "}))
        << r.out;
    EXPECT_TRUE(
        has_line(r.out, {"FAIL profile ", "node.clock: no folder " + net.dir().path("clocks")}))
        << r.out;
}

}  // namespace
