// The spool's limits on real nodes, as users meet them: prints beyond a user's spool file names
// or beyond a full queue refused when the program opens the port, named in words, logged once;
// a spool database deleted beside its files; a spool file that vanished before its turn; a
// printer that dies in the middle of a job; the operator's cancel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/link/velna_link.h"
#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using velna::test_util::count_of;
using velna::testing::bin_path;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;
using velna::testing::run_result;
using vn_test::eventually;

struct spool_limits : ::testing::Test {
    lan net;
    node_options server, ws;

    void SetUp() override {
        velna::testing::printing_pair(server, ws);
        ws.user = "CLERK";
    }
    void start(const std::string& printer = "file:lpt1.out") {
        server.tables = "[printers]\nLPT1 = \"" + printer + "\"\n";
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }
    // A printer that takes each job only once the gate file is there.
    std::string gated() const {
        return "command:while [ ! -e '" + net.dir().path("gate") +
               "' ]; do sleep 0.01; done; cat >> '" + net.dir().path("lpt1.out") + "'";
    }
    run_result run(const std::string& node, const std::string& program,
                   std::vector<std::string> args) {
        args.insert(args.begin(), bin_path(program));
        return run_program(args,
                           {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)}});
    }
    run_result velna(std::vector<std::string> args, const std::string& node = "WS1") {
        return run(node, "velna", args);
    }
    run_result print(const std::string& name, const std::string& text) {
        net.dir().write(name, text);
        return velna({"print", net.dir().path(name), "LPT1"});
    }
    std::string printed() const { return net.dir().read("lpt1.out"); }
    // A program's open of LPT1, held: taken, or refused with its word and words.
    platform::velna_wire::capture_answer hold(std::vector<platform::velna_link>& links,
                                              const std::string& node) {
        links.emplace_back(net.socket(node));
        return links.back().capture(1);
    }
};

TEST_F(spool_limits, PrintsBeyondAUsersNamesAreRefusedAtTheirOpenAndLoggedOnce) {
    start();
    std::vector<platform::velna_link> links;
    std::vector<std::size_t> held;
    int taken = 0, refused = 0;
    for (int i = 0; i < 110; ++i) {
        auto a = hold(links, "WS1");
        ASSERT_TRUE(a.taken) << i;
        if (a.error == 0) {
            ++taken;
            held.push_back(links.size() - 1);
            continue;
        }
        ++refused;
        EXPECT_EQ(a.error, 0x28FF) << i;
        EXPECT_NE(
            a.why.find("CLERK holds 99 spool files at SERVER1; delete some with vnspool LPT1,R"),
            std::string::npos)
            << a.why;
    }
    EXPECT_EQ(taken, 99);
    EXPECT_EQ(refused, 11);
    // A program meets it at its open, before it sends anything, and is told what to do.
    auto r = print("memo.txt", "memo\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NO MORE FILES (28h): CLERK holds 99 spool files at SERVER1"),
              std::string::npos)
        << r.err;
    std::string log =
        velna::test_util::text_with([&] { return net.log("SERVER1"); }, {"NO MORE FILES (28h)"});
    EXPECT_EQ(count_of(log, "NO MORE FILES (28h)"), 1u) << log;
    // The held prints end whole; their names are free again once they have printed.
    for (std::size_t i : held) {
        EXPECT_EQ(links[i].print(std::vector<std::uint8_t>{'x'}), 0) << i;
        EXPECT_EQ(links[i].end_print(), 0) << i;
    }
    ASSERT_TRUE(eventually([&] { return printed().size() >= 99 * 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(print("memo.txt", "memo\r\n").status, 0);
    EXPECT_TRUE(eventually([&] {
        return net.log("SERVER1").find("get spool file names again") != std::string::npos;
    }));
}

TEST_F(spool_limits, AFullQueueRefusesAtTheOpenWith2Ah) {
    // Three users, as one user has 99 names, fill the 254 places with prints held open.
    server.peers = {"WS1", "WS2", "WS3"};
    start(gated());
    for (const std::string id : {"WS2", "WS3"}) {
        node_options other = ws;
        other.user = "U" + id;
        net.start(id, other);
    }
    std::vector<platform::velna_link> links;
    for (int i = 0; i < 254; ++i) {
        auto a = hold(links, i < 99 ? "WS1" : i < 198 ? "WS2" : "WS3");
        ASSERT_TRUE(a.taken && a.error == 0) << i << ": " << a.why;
    }
    auto a = hold(links, "WS3");
    EXPECT_EQ(a.error, 0x2AFF);
    EXPECT_NE(a.why.find("the print queue at SERVER1 is full"), std::string::npos) << a.why;
    net.dir().write("late.txt", "late\r\n");
    auto r = run("WS3", "velna", {"print", net.dir().path("late.txt"), "LPT1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("PRINT QUE IS FULL OR CORRUPTED (2Ah)"), std::string::npos) << r.err;
    std::string log = velna::test_util::text_with([&] { return net.log("SERVER1"); }, {"(2Ah)"});
    EXPECT_EQ(count_of(log, "(2Ah)"), 1u) << log;
    links.clear();  // cut off: kept unprinted, nothing queued
}

TEST_F(spool_limits, ADeletedDatabaseStopsTheNodeUnlessItAdoptsTheFiles) {
    start();
    ASSERT_EQ(run("WS1", "vnspool", {"LPT1,I,KEEP.PRN,4,99"}).status, 0);
    ASSERT_EQ(print("a.txt", "kept\r\n").status, 0);
    ASSERT_EQ(run("WS1", "vnspool", {"LPT1,T"}).status, 0);
    ASSERT_TRUE(eventually([&] { return printed() == "kept\r\n\f"; }));
    ASSERT_EQ(net.stop("SERVER1"), 0);
    for (const char* f : {"spool.db", "spool.db-wal", "spool.db-shm"})
        std::filesystem::remove(net.dir().path(std::string("spool/") + f));
    auto refused = run_program({bin_path("velnad"), "--profile", net.profile("SERVER1")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("spool/spool.db is missing or empty"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("holds 2 spool data files (CLERK/KEEP.PRN, CLERK/part-0000001)"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--adopt-spool"), std::string::npos) << refused.err;

    server.launcher = {"/bin/sh", "-c", "exec \"$@\" --adopt-spool", "sh"};
    net.start("SERVER1", server);
    // The initiated file's print was a part of it: kept under a name of the usual kind.
    auto files = run("WS1", "vnspool", {"LPT1,R"});
    EXPECT_NE(files.out.find("PRNT--01"), std::string::npos) << files.out;
    EXPECT_EQ(printed(), "kept\r\n\f") << "nothing printed again";
    ASSERT_EQ(run("WS1", "vnspool", {"LPT1,P,PRNT--01"}).status, 0);
    EXPECT_TRUE(eventually([&] { return printed() == "kept\r\n\fkept\r\n\f"; })) << printed();
}

TEST_F(spool_limits, ASpoolFileThatVanishedIsNoticedAsLostNeverPrinted) {
    start(gated());
    ASSERT_EQ(print("a.txt", "first\r\n").status, 0);
    ASSERT_EQ(print("b.txt", "second\r\n").status, 0);
    ASSERT_TRUE(std::filesystem::remove(net.dir().path("spool/CLERK/PRNT--02")));
    net.dir().write("gate", "");
    ASSERT_TRUE(eventually([&] { return printed() == "first\r\n\f"; }));
    std::string notices =
        velna::test_util::text_with([&] { return velna({"notices"}).out; }, {"PRNT--02", "lost"});
    EXPECT_NE(notices.find("PRNT--02     of CLERK on LPT1: lost"), std::string::npos) << notices;
    EXPECT_EQ(count_of(notices, ": printed"), 1u) << notices;
    EXPECT_NE(net.log("SERVER1").find("is lost: its spool data CLERK/PRNT--02 is gone"),
              std::string::npos);
    auto json = velna({"notices", "--json"});
    EXPECT_NE(json.out.find("\"event\": \"lost\""), std::string::npos) << json.out;
    EXPECT_EQ(printed(), "first\r\n\f");
}

// The superstation is killed while its printer has printed part of a job: after the restart
// the job prints again whole, from a page of its own.
TEST_F(spool_limits, AJobCutOffAtThePrinterPrintsAgainOnANewPage) {
    std::string out = net.dir().path("lpt1.out"), gate = net.dir().path("gate"),
                pid = net.dir().path("pid");
    start("command:echo $$ > '" + pid + "'; head -c 1000 >> '" + out + "'; while [ ! -e '" + gate +
          "' ]; do sleep 0.01; done; cat >> '" + out + "'");
    // More than the command's pipe and socket hold: the node dies in the middle of the job.
    std::string job(4 << 20, 'j');
    for (std::size_t i = 0; i < job.size(); i += 100)
        job[i] = static_cast<char>('0' + i / 100 % 10);
    ASSERT_EQ(print("a.txt", job).status, 0);
    ASSERT_TRUE(eventually([&] { return printed().size() == 1000; }));
    net.kill("SERVER1");
    // The printer's command goes with its node, before it could take the rest.
    pid_t command = std::atoi(net.dir().read("pid").c_str());
    ASSERT_GT(command, 0);
    ASSERT_TRUE(eventually([&] { return ::kill(command, 0) != 0; }));
    net.dir().write("gate", "");
    net.start("SERVER1", server);
    std::string want = job.substr(0, 1000) + "\f" + job + "\f";
    ASSERT_TRUE(eventually([&] { return printed().size() >= want.size(); })) << printed().size();
    EXPECT_EQ(printed().size(), want.size());
    EXPECT_TRUE(printed() == want)
        << "cut copy, form feed, whole copy: " << printed().substr(990, 20);
}

TEST_F(spool_limits, CancelTakesAWaitingJobOffAndRefusesAPrintingOne) {
    start(gated());
    ASSERT_EQ(print("a.txt", "first\r\n").status, 0);
    ASSERT_EQ(print("b.txt", "second\r\n").status, 0);
    std::string queue = velna::test_util::text_with(
        [&] {
            return velna({"queue", "LPT1"}).out;
        },
        {"printing"});
    auto printing = velna({"cancel", "1", "LPT1"});
    EXPECT_EQ(printing.status, 1);
    EXPECT_NE(printing.err.find(
                  "NAMED FILE IS ACTIVE (2Fh): job 1 is being printed; vnspool LPT1,A ends it"),
              std::string::npos)
        << printing.err;
    // Without a port, no port is guessed: an abort there could end another node's job.
    printing = velna({"cancel", "1"});
    EXPECT_EQ(printing.status, 1);
    EXPECT_NE(printing.err.find("job 1 is being printed; vnspool LPTn,A ends it (n: the port it "
                                "prints on)"),
              std::string::npos)
        << printing.err;
    auto waiting = velna({"cancel", "2", "LPT1", "--json"});
    EXPECT_EQ(waiting.status, 0) << waiting.err;
    EXPECT_NE(waiting.out.find("\"cancelled\": true"), std::string::npos) << waiting.out;
    EXPECT_EQ(velna({"cancel", "2"}).status, 1) << "gone already";
    net.dir().write("gate", "");
    ASSERT_TRUE(eventually([&] { return printed() == "first\r\n\f"; }));
    EXPECT_NE(net.log("SERVER1").find(
                  "job 2 on LPT1 (PRNT--02 of CLERK from WS1) cancelled by the operator at WS1"),
              std::string::npos);
    // The spool file stays stored, as after a dequeue.
    EXPECT_NE(run("WS1", "vnspool", {"LPT1,R"}).out.find("PRNT--02"), std::string::npos);
}

}  // namespace
