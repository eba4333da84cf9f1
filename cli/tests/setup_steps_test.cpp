// The README's set-up as an administrator follows it, step by step, on nodes of this host: each
// step's commands as written there, against real velnad processes on 127.0.0.1. What needs
// another machine, a real mount or systemd is left to the tests that can stand in for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>

#include "tests/support/eventually.h"
#include "velna/testing/lan.h"

namespace velna::testing {
namespace {

using vn_test::eventually;

// The line of text that holds every part, or "" when none does.
std::string line_with(const std::string& text, const std::vector<std::string>& parts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return line;
    }
    return {};
}

// A node's programs as a user at it runs them: its socket and clock, and no drive or port
// setting of the test's own environment, then the step's own.
env_changes at_node(lan& net, const std::string& id, const env_changes& more = {}) {
    env_changes env = {{"VELNA_SOCKET", net.socket(id)}, {"VN_CLOCK", net.clock(id)}};
    for (char l = 'A'; l <= 'Z'; ++l) env.push_back({std::string("VN_DRIVE_") + l, std::nullopt});
    for (int n = 1; n <= 3; ++n) env.push_back({"VN_LPT" + std::to_string(n), std::nullopt});
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

run_result velna(lan& net, const std::string& id, const std::vector<std::string>& args,
                 const env_changes& more = {}) {
    std::vector<std::string> argv = {bin_path("velna")};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, at_node(net, id, more));
}

run_result program(lan& net, const std::string& id, const std::vector<std::string>& argv,
                   const env_changes& more = {}) {
    std::vector<std::string> full = {bin_path(argv.front())};
    full.insert(full.end(), argv.begin() + 1, argv.end());
    return run_program(full, at_node(net, id, more));
}

bool printed(lan& net, const std::string& text) {
    return eventually([&] { return net.dir().read("lpt1.out").find(text) != std::string::npos; });
}

// Steps 2 to 4 of "Several machines": SERVER1 shares C: and LPT1 and spools, WS1 mounts its LPT1
// there; every peer pinned and no shared key, as the README's profile has it.
struct two_nodes {
    lan net;
    node_options server, ws;
    two_nodes() {
        printing_pair(server, ws);
        server.key_file = ws.key_file = "";
        ws.user = "ALICE";
        server.tables += "[shares]\nC = \"c\"\n";
        std::filesystem::create_directories(net.dir().root() / "c");
    }
    void start() {
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }
};

TEST(ReadmeSetUp, Step1EachNodeMakesItsIdentityAndPrintsTheLineToPin) {
    scratch_dir dir;
    auto made = run_program({bin_path("velnad"), "--new-identity", dir.path("node.id")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(std::regex_match(made.out, std::regex("([A-Z2-7]{6}-){5}[A-Z2-7]{6}\n")))
        << made.out;
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("node.id").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto shown = run_program({bin_path("velnad"), "--show-identity", dir.path("node.id")});
    EXPECT_EQ(shown.out, made.out) << "the line to pin is the same whenever it is asked for";
}

TEST(ReadmeSetUp, Steps2To4PinnedNodesStartAndVndateAndStatusAnswerAtEach) {
    two_nodes t;
    t.start();
    auto date = program(t.net, "WS1", {"vndate", "SERVER1"});
    EXPECT_EQ(date.status, 0) << date.out << date.err << t.net.log("WS1");
    for (const auto& [node, peer] : {std::pair{"WS1", "SERVER1"}, std::pair{"SERVER1", "WS1"}}) {
        auto status = velna(t.net, node, {"status"});
        EXPECT_EQ(status.status, 0) << status.err;
        EXPECT_NE(
            line_with(status.out, {"PEER     " + std::string(peer) + " " + t.net.address(peer),
                                   ", pinned, answered in"}),
            "")
            << node << ":\n"
            << status.out;
    }
    // A SIGHUP is no stop; a SIGTERM is, with status 0.
    ::kill(t.net.pid("SERVER1"), SIGHUP);
    EXPECT_TRUE(
        eventually([&] { return t.net.log("SERVER1").find("SIGHUP") != std::string::npos; }));
    EXPECT_EQ(program(t.net, "WS1", {"vndate", "SERVER1"}).status, 0) << t.net.log("SERVER1");
    EXPECT_EQ(t.net.stop("SERVER1"), 0);
}

// Step 5 points a drive letter at the share's mounted folder (here the share's folder itself,
// as a mount shows it) and names it in [drives]: whichever letter it is, set or not, with or
// without [drives], the node's LPT1 still prints at SERVER1, and velna check proves the drive.
TEST(ReadmeSetUp, Step5AnyDriveLetterAtTheShareLeavesLpt1PrintingAtTheSuperstation) {
    two_nodes t;
    t.ws.tables += "[drives]\nF = { node = \"SERVER1\", share = \"C\", path = \"c\" }\n";
    t.server.peers.push_back("WS2");
    t.start();
    node_options bare = t.ws;  // no [drives]
    bare.tables = "[mounts]\nLPT1 = \"SERVER1\"\n";
    t.net.start("WS2", bare);
    const std::string share = t.net.dir().path("c"), local = t.net.dir().path("local-lpt1.out");
    t.net.dir().write("elsewhere.txt", "");
    const struct {
        const char* node;
        env_changes env;
    } cases[] = {
        {"WS1", {{"VN_DRIVE_F", share}}},
        {"WS1", {{"VN_DRIVE_F", share}, {"VN_LPT1", "file:" + local}}},
        {"WS1", {}},
        {"WS1", {{"VN_DRIVE_C", share}}},
        {"WS1", {{"VN_DRIVE_G", t.net.dir().path("no-such-folder")}}},
        {"WS2", {{"VN_DRIVE_F", share}}},
        {"WS2", {{"VN_DRIVE_F", share}, {"VN_LPT1", "file:" + local}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string what = std::string(c.node) + " case " + std::to_string(++n);
        const std::string text = "PAGE OF " + what + "\r\n";
        t.net.dir().write("page.txt", text);
        auto r = velna(t.net, c.node, {"print", t.net.dir().path("page.txt")}, c.env);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_TRUE(printed(t.net, text)) << what << "\n" << t.net.log("SERVER1");
    }
    EXPECT_FALSE(std::filesystem::exists(local)) << "a captured port never prints on its own sink";

    // The drive is [drives]' own when VN_DRIVE_F is unset; a program that finds nothing there
    // says where it looked.
    auto news = program(t.net, "WS2", {"vnnews", "F"});
    EXPECT_NE(news.status, 0);
    EXPECT_NE(line_with(news.err, {"vnnews: looked for F:\\MAIL; drive F: has no host directory"}),
              "")
        << news.err;
    std::filesystem::rename(share, share + ".unmounted");
    news = program(t.net, "WS1", {"vnnews", "F"});
    EXPECT_NE(
        line_with(news.err, {"drive F: is " + share +
                             ", which is no directory (the node's [drives] or [shares]; VN_DRIVE_F is unset)"}),
        "")
        << news.err;
    std::filesystem::rename(share + ".unmounted", share);

    auto check = velna(t.net, "WS1", {"check"}, {{"VN_DRIVE_F", share}});
    EXPECT_NE(
        line_with(check.out, {"ok   drive F: " + share, "a probe written here is seen there"}), "")
        << check.out;
    EXPECT_NE(line_with(check.out, {"ok   drive F: locks: a lock held here keeps SERVER1's out"}),
              "")
        << check.out;
}

TEST(ReadmeSetUp, Step6VelnaCheckAtEveryNodeEndsWithStatusZero) {
    two_nodes t;
    t.start();
    for (const char* node : {"SERVER1", "WS1"}) {
        auto r = velna(t.net, node, {"check"});
        EXPECT_EQ(r.status, 0) << node << ":\n" << r.out << r.err;
        EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << node << ":\n" << r.out;
        EXPECT_NE(line_with(r.out, {"ok   peer "}), "") << node << ":\n" << r.out;
    }
}

// "Printing and spooling": the commands at WS1 as the README gives them.
TEST(ReadmeSetUp, TwoNodesPrintFromWs1ThroughAnInitiatedSpoolFile) {
    two_nodes t;
    t.start();
    auto notices = velna(t.net, "WS1", {"notices"});
    EXPECT_EQ(notices.status, 0) << notices.err;
    EXPECT_EQ(notices.out, "no notices\n") << "an empty list says so";

    t.net.dir().write("report.txt", "QUARTERLY REPORT\r\n");
    auto init = program(t.net, "WS1", {"vnspool", "LPT1,I,report.prn,4,00,Y,Y"});
    EXPECT_EQ(init.out, "Your request has been executed") << init.err;
    auto print = velna(t.net, "WS1", {"print", t.net.dir().path("report.txt"), "LPT1"});
    EXPECT_EQ(print.status, 0) << print.err;
    auto term = program(t.net, "WS1", {"vnspool", "LPT1,T"});
    EXPECT_EQ(term.out, "Your request has been executed") << term.err;
    EXPECT_TRUE(printed(t.net, "QUARTERLY REPORT")) << t.net.log("SERVER1");

    auto report = program(t.net, "WS1", {"vnspool", "LPT1,R"});
    EXPECT_EQ(report.status, 0) << report.out << report.err;
    EXPECT_NE(line_with(report.out, {"***Spooled Files for ALICE    at NODE SERVER1 "}), "")
        << report.out;
    EXPECT_NE(line_with(report.out, {"REPORT  .PRN"}), "") << report.out;
    EXPECT_TRUE(eventually([&] {
        return line_with(velna(t.net, "WS1", {"notices"}).out,
                         {"REPORT  .PRN of ALICE on LPT1: printed"}) != "";
    })) << velna(t.net, "WS1", {"notices"}).out;
}

// "From the shared key to identities", one node at a time: identities beside the key, then the
// pins pair by pair (a pin on one side only is refused), then no key at all.
TEST(ReadmeSetUp, FromTheSharedKeyToIdentitiesOneNodeAtATime) {
    lan net;
    node_options server, ws;
    printing_pair(server, ws);
    server.trust = ws.trust = proof::shared_key;
    net.start("SERVER1", server);
    net.start("WS1", ws);
    auto answered = [&](const std::string& how) {
        auto status = velna(net, "WS1", {"status"});
        return line_with(status.out, {"PEER     SERVER1 ", how, "answered in"}) != "";
    };
    EXPECT_TRUE(answered(", not pinned, ")) << velna(net, "WS1", {"status"}).out;
    EXPECT_NE(net.log("SERVER1").find("not pinned"), std::string::npos)
        << "each unpinned peer is warned of";

    // Step 1: an identity on each node, the key kept, the peers still plain addresses.
    const auto plain = [&](const std::string& peer) {
        return "[peers]\n" + peer + " = \"" + net.address(peer) + "\"\n";
    };
    const auto pinned = [&](const std::string& peer) {
        return "[peers]\n" + peer + " = { address = \"" + net.address(peer) + "\", identity = \"" +
               net.identity(peer) + "\" }\n";
    };
    for (auto* o : {&server, &ws}) {
        o->trust = proof::identities;
        o->peers.clear();
    }
    const std::string server_tables = server.tables, ws_tables = ws.tables;
    auto restart = [&](const std::string& id, node_options& o, const std::string& peers,
                       const std::string& tables) {
        net.stop(id);
        o.tables = peers + tables;
        net.start(id, o);
    };
    restart("SERVER1", server, plain("WS1"), server_tables);
    restart("WS1", ws, plain("SERVER1"), ws_tables);
    EXPECT_TRUE(answered(", not pinned, ")) << "nothing changes on the wire yet";

    // Step 2: SERVER1 pins WS1 first; until WS1 pins it back the pair is refused, never run on
    // the key.
    restart("SERVER1", server, pinned("WS1"), server_tables);
    EXPECT_NE(program(net, "WS1", {"vndate", "SERVER1"}).status, 0) << net.log("SERVER1");
    restart("WS1", ws, pinned("SERVER1"), ws_tables);
    EXPECT_TRUE(answered(", pinned, ")) << velna(net, "WS1", {"status"}).out << net.log("WS1");

    // Step 3: every entry pinned, so the key goes.
    server.key_file = ws.key_file = "";
    restart("SERVER1", server, pinned("WS1"), server_tables);
    restart("WS1", ws, pinned("SERVER1"), ws_tables);
    std::filesystem::remove(net.dir().path("lan.key"));
    EXPECT_TRUE(answered(", pinned, ")) << velna(net, "WS1", {"status"}).out;
    EXPECT_EQ(program(net, "WS1", {"vndate", "SERVER1"}).status, 0) << net.log("WS1");
}

}  // namespace
}  // namespace velna::testing
