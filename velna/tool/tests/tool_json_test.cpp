// `velna queue`, `notices` and `status` with --json on real nodes: each job with its creation
// time in the node's clock, the printer's state beside its jobs, every field as velna(1) gives it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "velna/testing/lan.h"
#include "tests/support/eventually.h"

namespace {

using nlohmann::json;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;
using velna::testing::run_result;

// SERVER1 with one printer, WS1 (ALICE) whose LPT1 prints there; both clocks at 5 January 1989.
struct json_lan : ::testing::Test {
    lan net;
    node_options server, ws;

    void start(const std::string& printer) {
        using namespace std::chrono;
        auto target = sys_days(year(1989) / January / 5) + hours(10);
        auto offset = duration_cast<seconds>(target - system_clock::now()).count();
        for (const char* id : {"SERVER1", "WS1"})
            net.dir().write(std::string(id) + ".clock", std::to_string(offset) + "\n");
        velna::testing::printing_pair(server, ws, printer);
        ws.user = "ALICE";
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }
    run_result run(const std::string& program, const std::string& node,
                   std::vector<std::string> args) {
        args.insert(args.begin(), velna::testing::bin_path(program));
        return run_program(args,
                           {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)}});
    }
    json velna_json(const std::string& node, std::vector<std::string> args) {
        args.push_back("--json");
        auto r = run("velna", node, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out, nullptr, false);
    }
    void print(const std::string& text) {
        net.dir().write("job.txt", text);
        auto r = run("velna", "WS1", {"print", net.dir().path("job.txt")});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

using vn_test::eventually;

bool on_the_day(const json& time) {
    return time.is_string() && time.get<std::string>().starts_with("1989-01-05T10:") &&
           time.get<std::string>().size() == 19;
}

TEST_F(json_lan, AFailingPrinterKeepsItsJobsEachWithItsCreationTime) {
    start("command:exit 3");
    print("first\r\n");
    print("second\r\n");
    json queue;
    ASSERT_TRUE(eventually([&] {
        queue = velna_json("WS1", {"queue"});
        return queue.is_array() && queue.size() == 1 && queue[0]["state"] == "failing" &&
               queue[0]["jobs"].size() == 2;
    })) << queue.dump(2)
        << net.log("SERVER1");
    const json& printer = queue[0];
    EXPECT_EQ(printer["node"], "SERVER1");
    EXPECT_EQ(printer["port"], "LPT1");
    EXPECT_EQ(printer["sink"], "command:exit 3");
    EXPECT_EQ(printer["error"], "the command exited with status 3");
    EXPECT_TRUE(on_the_day(printer["since"])) << printer.dump();
    EXPECT_TRUE(printer["retry_in_s"].is_number_integer());
    EXPECT_EQ(printer["jobs_left_out"], 0);
    for (int i = 0; i < 2; ++i) {
        const json& job = printer["jobs"][i];
        EXPECT_TRUE(job["job"].is_number_integer()) << job.dump();
        EXPECT_EQ(job["port"], "LPT1");
        // The failed job stays first: printing while it is tried, else waiting for the next try.
        if (i == 0) {
            EXPECT_EQ(job["job"], printer["job"]);
            EXPECT_EQ(job["position"], job["state"] == "printing" ? 0 : 1) << job.dump();
        } else {
            EXPECT_EQ(job["state"], "waiting");
            EXPECT_EQ(job["position"], printer["jobs"][0]["position"].get<int>() + 1);
        }
        EXPECT_EQ(job["user"], "ALICE");
        EXPECT_EQ(job["node"], "WS1");
        EXPECT_EQ(job["name"].get<std::string>().find(' '), std::string::npos) << job.dump();
        EXPECT_EQ(job["size"], i == 0 ? 7 : 8);
        EXPECT_TRUE(on_the_day(job["created"])) << job.dump();
    }
    // The superstation's own view is the same, and its status shows the printer failing.
    EXPECT_EQ(velna_json("SERVER1", {"queue", "LPT1"})[0]["jobs"].size(), 2u);
    json status = velna_json("SERVER1", {"status"});
    EXPECT_EQ(status["printers"][0]["state"], "failing") << status.dump(2);
    EXPECT_EQ(status["printers"][0]["error"], "the command exited with status 3");

    // The table keeps its columns, with the creation time before the name.
    auto table = run("velna", "WS1", {"queue"}).out;
    EXPECT_NE(table.find("BYTES    CREATED             NAME"), std::string::npos) << table;
    EXPECT_NE(table.find(" 1989-01-05 10:"), std::string::npos) << table;
    const auto header = table.substr(table.find("JOB "));
    EXPECT_LE(header.find('\n'), 80u) << "the header fits an 80-column window:\n" << table;
}

TEST_F(json_lan, AnEmptyQueueSaysSo) {
    start("file:lpt1.out");
    auto table = run("velna", "WS1", {"queue"}).out;
    EXPECT_NE(table.find("\nno jobs\n"), std::string::npos) << table;
    EXPECT_EQ(table.find("JOB "), std::string::npos) << table;
}

TEST_F(json_lan, StatusAndNoticesOfAHealthyLan) {
    start("file:lpt1.out");
    ASSERT_EQ(run("vnspool", "WS1", {"LPT1,I,memo.prn,4"}).status, 0);
    print("memo\r\n");
    ASSERT_EQ(run("vnspool", "WS1", {"LPT1,T"}).status, 0);
    json notices;
    ASSERT_TRUE(eventually([&] {
        notices = velna_json("WS1", {"notices"});
        return notices.is_array() && notices.size() == 1 && !notices[0]["notices"].empty();
    })) << notices.dump(2);
    EXPECT_EQ(notices[0]["node"], "SERVER1");
    EXPECT_EQ(notices[0]["notices_left_out"], 0);
    const json& n = notices[0]["notices"][0];
    EXPECT_EQ(n["event"], "printed") << n.dump();
    EXPECT_EQ(n["user"], "ALICE");
    EXPECT_EQ(n["name"], "MEMO.PRN");
    EXPECT_EQ(n["port"], "LPT1");
    EXPECT_EQ(n["answered"], false);
    EXPECT_TRUE(n["job"].is_number_integer());
    EXPECT_TRUE(on_the_day(n["when"])) << n.dump();

    json status = velna_json("WS1", {"status"});
    EXPECT_EQ(status["node"], "WS1");
    EXPECT_EQ(status["user"], "ALICE");
    EXPECT_EQ(status["role"], "workstation");
    EXPECT_EQ(status["identity"], net.identity("WS1"));
    EXPECT_EQ(status["ports"],
              json::parse(R"([{"port":"LPT1","node":"SERVER1","node_port":"LPT1"}])"));
    ASSERT_EQ(status["peers"].size(), 1u) << status.dump(2);
    EXPECT_EQ(status["peers"][0]["node"], "SERVER1");
    EXPECT_EQ(status["peers"][0]["address"], net.address("SERVER1"));
    EXPECT_EQ(status["peers"][0]["pinned"], true);
    EXPECT_EQ(status["peers"][0]["answered"], true);
    EXPECT_TRUE(status["peers"][0]["ms"].is_number());

    json queue = velna_json("WS1", {"queue"});
    EXPECT_EQ(queue[0]["state"], "idle") << queue.dump(2);
    EXPECT_TRUE(queue[0]["jobs"].empty());

    // A superstation that stops answering is an element of its own; the tool still fails
    // when it was the only one asked.
    net.stop("SERVER1");
    auto r = run("velna", "WS1", {"queue", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("SERVER1: cannot connect"), std::string::npos) << r.err;
}

}  // namespace
