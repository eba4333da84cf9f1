// `velna check` on real nodes: a healthy LAN checks clean, and each fault an administrator
// meets gives its FAIL line with the cause and the fix, and exit 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using nlohmann::json;
using velna::test_util::has_line;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;
using velna::testing::run_result;

struct check_lan {
    lan net;
    node_options server, ws;

    check_lan() {
        velna::testing::printing_pair(server, ws);
        ws.user = "ALICE";
    }
    void start() {
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }
    run_result velna(const std::string& node, std::vector<std::string> args) {
        args.insert(args.begin(), velna::testing::bin_path("velna"));
        return run_program(args,
                           {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)}});
    }
    std::string logs() { return "\nSERVER1:\n" + net.log("SERVER1") + "\nWS1:\n" + net.log("WS1"); }
};

using vn_test::eventually;

TEST(VelnaCheck, AHealthyLanChecksClean) {
    check_lan t;
    t.start();
    for (const char* node : {"SERVER1", "WS1"}) {
        auto r = t.velna(node, {"check"});
        EXPECT_EQ(r.status, 0) << node << ":\n" << r.out << r.err << t.logs();
        EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << node << ":\n" << r.out;
        EXPECT_TRUE(has_line(
            r.out, {"ok   velnad at " + t.net.socket(node), "answers (from VELNA_SOCKET)"}))
            << r.out;
        EXPECT_TRUE(
            has_line(r.out, {"ok   profile " + t.net.profile(node), "node " + std::string(node)}))
            << r.out;
        EXPECT_TRUE(has_line(r.out, {"ok   clock", "the node's time is"})) << r.out;
        EXPECT_TRUE(has_line(r.out, {"ok   node.identity_file", "mode 0600"})) << r.out;
        EXPECT_TRUE(has_line(r.out, {"ok   node.key_file", "mode 0600"})) << r.out;
        EXPECT_TRUE(has_line(
            r.out,
            {"ok   peer ", "proven by its pinned identity (TLS 1.3), protocol", "answered in"}))
            << r.out;
    }
    auto server = t.velna("SERVER1", {"check"}).out;
    EXPECT_TRUE(has_line(server, {"ok   printer LPT1 file:", ": idle"})) << server;
    EXPECT_TRUE(has_line(server, {"ok   spool_dir ", "mode 0700", "free"})) << server;
    EXPECT_TRUE(has_line(server, {"ok   spool database ", "quick_check ok"})) << server;

    auto r = t.velna("WS1", {"check", "--json"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    json check = json::parse(r.out);
    EXPECT_EQ(check["exit"], 0);
    EXPECT_EQ(check["summary"], "8 checks: 0 failed, 0 warnings; 1 peer: 0 failed, 0 warnings")
        << r.out;
    const json& lines = check["checks"];
    ASSERT_TRUE(lines.is_array());
    bool mount = false;
    std::vector<std::string> ids;
    for (const auto& l : lines) {
        EXPECT_EQ(l["status"], "ok") << l.dump();
        EXPECT_TRUE(l["id"].is_string() && l["check"].is_string() && l["detail"].is_string() &&
                    l["fix"].is_null())
            << l.dump();
        ids.push_back(l["id"]);
        mount = mount ||
                (l["check"].get<std::string>().starts_with("mount LPT1 -> SERVER1 LPT1 file:") &&
                 l["detail"] == "idle" && l["id"] == "mount.LPT1.printer");
    }
    EXPECT_TRUE(mount) << r.out;
    EXPECT_EQ(ids, (std::vector<std::string>{"daemon.socket", "socket", "profile", "clock",
                                             "node.identity_file", "node.key_file",
                                             "peer.SERVER1.link", "mount.LPT1.printer"}))
        << r.out;
}

// Each fault, made after (or instead of) a healthy start, as the checked node sees it.
TEST(VelnaCheck, EachFaultGivesItsFailLineAndExitOne) {
    // A printer that fails every job, with one job on it.
    auto failing_printer = [](check_lan& t) {
        t.server.tables = "[printers]\nLPT1 = \"command:exit 3\"\n";
        t.start();
        t.net.dir().write("job.txt", "a job\r\n");
        ASSERT_EQ(t.velna("WS1", {"print", t.net.dir().path("job.txt")}).status, 0);
        ASSERT_TRUE(eventually([&] {
            return t.velna("SERVER1", {"queue", "LPT1"}).out.find("failing") != std::string::npos;
        })) << t.logs();
    };
    const struct {
        const char* name;
        std::function<void(check_lan&)> make;
        const char* node;
        std::vector<std::vector<std::string>> fail_lines;  // each a line's parts
    } cases[] = {
        {"a stopped superstation",
         [](check_lan& t) {
             t.start();
             t.net.stop("SERVER1");
         },
         "WS1",
         {{"FAIL peer SERVER1 ", "cannot connect", "(01h); fix: start velnad at SERVER1"},
          {"FAIL mount LPT1 -> SERVER1 LPT1: SERVER1 does not answer",
           "fix: see the line of peer SERVER1"}}},
        {"a refused key: the pin is not the key SERVER1 proves",
         [](check_lan& t) {
             t.server.identity_of = "IMPOSTOR";
             t.start();
         },
         "WS1",
         {{"FAIL peer SERVER1 ", "wrong identity",
           "(07h); fix: pin the identity that velnad --show-identity prints"}}},
        {"a failing printer",
         failing_printer,
         "WS1",
         {{"FAIL mount LPT1 -> SERVER1 LPT1 command:exit 3: failing since", "on job",
           "fix: mend the printer"}}},
        {"the same printer at its superstation",
         failing_printer,
         "SERVER1",
         {{"FAIL printer LPT1 command:exit 3: failing since", "exit", "next try in"}}},
        {"a spool folder writable by others",
         [](check_lan& t) {
             t.start();
             ASSERT_EQ(::chmod(t.net.dir().path("spool").c_str(), 0777), 0);
         },
         "SERVER1",
         {{"FAIL spool_dir ", "mode 0777: group or others may write in it; fix: chmod 700 "}}},
        {"a spool database deleted under the running node",
         [](check_lan& t) {
             t.start();
             ASSERT_TRUE(std::filesystem::remove(t.net.dir().path("spool/spool.db")));
         },
         "SERVER1",
         {{"FAIL spool database ", "spool.db: missing",
           "fix: a restart is refused; velnad --adopt-spool keeps the data files"}}},
        {"a spool database emptied under the running node",
         [](check_lan& t) {
             t.start();
             std::filesystem::resize_file(t.net.dir().path("spool/spool.db"), 0);
         },
         "SERVER1",
         {{"FAIL spool database ", "spool.db: empty", "fix: a restart is refused"}}},
        {"a spool database replaced by a copy of itself",
         [](check_lan& t) {
             t.start();
             std::string db = t.net.dir().path("spool/spool.db");
             std::filesystem::copy_file(db, db + ".copy");
             std::filesystem::rename(db + ".copy", db);
         },
         "SERVER1",
         {{"FAIL spool database ", "spool.db: not the file velnad has open: it was replaced",
           "fix: a restart is refused"}}},
        {"a spool database moved away and linked to",
         [](check_lan& t) {
             t.start();
             std::string db = t.net.dir().path("spool/spool.db");
             std::filesystem::rename(db, db + ".moved");
             std::filesystem::create_symlink(db + ".moved", db);
         },
         "SERVER1",
         {{"FAIL spool database ", "spool.db: a symbolic link",
           "fix: a restart is refused until it is removed"}}},
    };
    for (const auto& c : cases) {
        check_lan t;
        c.make(t);
        if (::testing::Test::HasFatalFailure()) return;
        auto r = t.velna(c.node, {"check"});
        EXPECT_EQ(r.status, 1) << c.name << ":\n" << r.out << r.err;
        for (const auto& parts : c.fail_lines)
            EXPECT_TRUE(has_line(r.out, parts)) << c.name << ":\n" << r.out << t.logs();
    }
}

// An unpinned peer and a profile changed since the start are warnings: the check still passes.
// A warning for the profile names what differs from the profile the node runs.
TEST(VelnaCheck, WarningsDoNotFail) {
    check_lan t;
    t.server.trust = t.ws.trust = velna::testing::proof::shared_key;
    t.start();
    std::ofstream(t.net.profile("WS1"), std::ios::app) << "# edited\n";
    auto r = t.velna("WS1", {"check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        has_line(r.out, {"warn peer SERVER1 pin: not pinned: it proves only the shared LAN key",
                         "fix: pin its identity (velnad --show-identity at SERVER1)"}))
        << r.out;
    EXPECT_TRUE(
        has_line(r.out, {"ok   profile ", "written since velnad read it, to the same settings"}))
        << r.out;
    EXPECT_TRUE(has_line(r.out, {"ok   peer SERVER1", "proven by the shared LAN key"})) << r.out;
    EXPECT_TRUE(r.out.ends_with("8 checks: 0 failed, 1 warning; 1 peer: 0 failed, 0 warnings\n"))
        << r.out;

    t.ws.node_extra = "peer_timeout_ms = 2000\n";
    t.ws.tables += "[drives]\nG = { node = \"SERVER1\", share = \"C\", path = \"g\" }\n";
    t.net.write_profile("WS1", t.ws);
    r = t.velna("WS1", {"check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        has_line(r.out, {"warn profile ",
                         "changed since velnad read it: node.peer_timeout_ms, drives.G added; "
                         "the node runs it as it read it at its start",
                         "fix: restart velnad to apply it (systemctl restart velnad@WS1)"}))
        << r.out;
}

TEST(VelnaCheck, NoDaemonIsItsOwnFailLine) {
    velna::testing::scratch_dir dir;
    auto r = run_program({velna::testing::bin_path("velna"), "check"},
                         {{"VELNA_SOCKET", dir.path("none.sock")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, {"FAIL velnad at " + dir.path("none.sock"), "no velnad answers",
                                 "nothing is there", "fix: start this node's velnad"}))
        << r.out << r.err;
    r = run_program({velna::testing::bin_path("velna"), "check", "--json"},
                    {{"VELNA_SOCKET", dir.path("none.sock")}});
    EXPECT_EQ(r.status, 1);
    json check = json::parse(r.out);
    EXPECT_EQ(check["exit"], 1);
    ASSERT_EQ(check["checks"].size(), 1u) << r.out;
    EXPECT_EQ(check["checks"][0]["id"], "daemon.socket");
    EXPECT_EQ(check["checks"][0]["status"], "FAIL");
    EXPECT_EQ(check["summary"], "1 check: 1 failed, 0 warnings");
}

}  // namespace
