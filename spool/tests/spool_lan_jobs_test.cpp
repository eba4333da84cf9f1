// Jobs across two real nodes: holds and answers through the velna tool, a restart and a kill
// of the superstation, queue changes and every user's files asked from a workstation.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/dos/clock.h"
#include "spool/list_fetch.h"
#include "spool/program.h"
#include "spool/spool_request.h"
#include "spool/tests/spool_lan.h"
#include "tests/support/eventually.h"

namespace {

using spool_test::spool_lan_at;

// The job id of the queue line that names name, or 0.
int job_in(const std::string& queue, const std::string& name) {
    std::istringstream in(queue);
    std::string line;
    while (std::getline(in, line))
        if (line.find(name) != std::string::npos) return std::atoi(line.c_str());
    return 0;
}

using vn_test::eventually;

// Every test here runs at each of spool_clocks.
struct SpoolLanJobs : spool_lan_at {};
INSTANTIATE_TEST_SUITE_P(Clocks, SpoolLanJobs, ::testing::ValuesIn(spool_test::spool_clocks),
                         spool::testing::clock_name);

TEST_P(SpoolLanJobs, AJobThatAsksForAnAnswerWaitsAcrossARestartUntilAnswered) {
    executed(vnspool("WS1", {"LPT1,I,held.prn,6"}), "initiate, notice 6");
    print_at("WS1", "after the answer");
    executed(vnspool("WS1", {"LPT1,T"}), "terminate");
    std::string queue;
    ASSERT_TRUE(eventually([&] {
        auto r = velna("SERVER1", {"queue"});
        queue = r.out + r.err;
        return queue.find("answer") != std::string::npos;
    })) << queue << net.log("SERVER1");
    int job = job_in(queue, "HELD    .PRN");
    ASSERT_GT(job, 0) << queue << net.log("SERVER1");
    EXPECT_NE(queue.find(std::to_string(clock.year) + "-01-05 "), std::string::npos)
        << "created by the superstation's clock:\n"
        << queue;

    EXPECT_EQ(net.stop("SERVER1"), 0);
    net.start("SERVER1", server);
    auto r = velna("WS1", {"queue", "LPT1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(job_in(r.out, "HELD    .PRN"), job) << "the same job after the restart:\n" << r.out;
    r = velna("WS1", {"notices"});
    EXPECT_NE(r.out.find("answer required"), std::string::npos) << r.out;
    EXPECT_EQ(printed(), "") << "nothing before the answer";

    r = velna("WS1", {"answer", std::to_string(job)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(printed_at_least(17), "after the answer\f");
    ASSERT_TRUE(eventually([&] { return velna("WS1", {"notices"}).out.find("printed") != std::string::npos; }));
    r = velna("WS1", {"answer", "999"});
    EXPECT_EQ(r.status, 1) << "no such job";
}

// Lets one job through a printer that waits at the gate (a FIFO); false when none waited.
bool let_one_through(const std::string& gate) {
    return eventually([&] {
        int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        bool sent = ::write(fd, "go\n", 3) == 3;
        ::close(fd);
        return sent;
    });
}

// A printer that prints each job only once the test lets it through the gate.
std::string gated_printer(const std::string& gate, const std::string& out, const char* delay = "0") {
    return "[printers]\nLPT1 = \"command:timeout 30 head -n 1 " + gate + " >/dev/null; sleep " + delay +
           "; cat >> " + out + "\"\n[shares]\nC = \"server1-c\"\n";
}

// The superstation dies mid-print: after its restart the job it was printing and every job
// after it print whole exactly once, in order, and every spool file is still stored.
TEST_P(SpoolLanJobs, KilledMidPrintLosesNothingAndPrintsNothingTwice) {
    net.stop("SERVER1");
    std::string gate = net.dir().path("gate"), out = net.dir().path("slow.out");
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    server.tables = gated_printer(gate, out, "0.2");
    net.start("SERVER1", server);
    std::vector<std::string> jobs;
    for (char c : {'a', 'b', 'c'}) {
        std::string data(1 << 20, c);
        for (std::size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<char>('0' + i / 4096 % 10);
        jobs.push_back(data);
        print_at("WS1", data);
    }
    // The first job goes to the printer, which holds it a moment: then the node dies.
    ASSERT_TRUE(let_one_through(gate));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    net.kill("SERVER1");
    net.start("SERVER1", server);
    std::string whole;
    for (const auto& job : jobs) {
        ASSERT_TRUE(let_one_through(gate));
        whole += job + "\f";
        ASSERT_TRUE(eventually([&] { return net.dir().read("slow.out").ends_with(whole); }))
            << net.dir().read("slow.out").size();
    }
    std::string got = net.dir().read("slow.out");
    std::string before = got.substr(0, got.size() - whole.size());
    EXPECT_LT(before.size(), jobs[0].size() + 1) << "the first job whole only once";
    // What the printer had of it before the kill, on a page of its own: the print again starts
    // on a new one.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back(), '\f');
    EXPECT_EQ(before.substr(0, before.size() - 1), jobs[0].substr(0, before.size() - 1))
        << "only the part printed before the kill";
    // Kept until the next file: the last one is still stored.
    auto r = vnspool("WS1", {"LPT1,R"});
    EXPECT_NE(r.out.find("PRNT--03"), std::string::npos) << r.out;
}

struct calls_at {
    spool::network_calls calls;
    platform::dos_clock clock{""};
    spool::vnspool program{calls, clock};
    explicit calls_at(const std::string& socket)
        : calls(network::net_state{platform::velna_link(socket), network::unbound_vector}) {
        std::uint8_t edition = 0;
        calls.locate(edition);
    }
};

TEST_P(SpoolLanJobs, QueueChangesFromAWorkstationReorderThePrinting) {
    net.stop("SERVER1");
    std::string gate = net.dir().path("gate");
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    std::string out = net.dir().path("gated.out");
    // Each job prints once the test lets it through the gate.
    server.tables = gated_printer(gate, out);
    net.start("SERVER1", server);
    for (const char* text : {"first", "second", "third", "fourth"}) print_at("WS1", text);

    calls_at ws1(net.socket("WS1"));
    std::vector<spool::queue_entry> q;
    ASSERT_TRUE(eventually([&] { return spool::fetch_queue_list(ws1.program, 1, q) == 0 && q.size() == 3; }))
        << q.size();
    auto names = [&] {
        std::string s;
        for (const auto& e : q) s += std::string(e.file.name.begin(), e.file.name.end()) + " ";
        return s;
    };
    EXPECT_EQ(names(), "PRNT--02    PRNT--03    PRNT--04    ") << "the printing job is not listed";

    // The fourth to the top, the third out of the queue.
    std::uint8_t move[3] = {3, static_cast<std::uint8_t>(q[2].job_id), static_cast<std::uint8_t>(q[2].job_id >> 8)};
    spool::spool_args a{.letter = 'Q', .lpt = 1, .name = "PRNT--04", .notice = 1, .text = move, .text_length = 3};
    std::vector<std::uint8_t> block(spool::request_block::small_size);
    EXPECT_EQ(spool::spool_submit(ws1.program, a, block), 0);
    std::uint8_t drop[3] = {3, static_cast<std::uint8_t>(q[1].job_id), static_cast<std::uint8_t>(q[1].job_id >> 8)};
    a.name = "PRNT--03";
    a.notice = 0;
    a.text = drop;
    EXPECT_EQ(spool::spool_submit(ws1.program, a, block), 0);
    ASSERT_EQ(spool::fetch_queue_list(ws1.program, 1, q), 0);
    EXPECT_EQ(names(), "PRNT--04    PRNT--02    ");

    // One job through the gate at a time, each once the one before has printed.
    std::string want;
    for (const char* text : {"first", "fourth", "second"}) {
        ASSERT_TRUE(let_one_through(gate));
        want += std::string(text) + "\f";
        ASSERT_TRUE(eventually([&] { return net.dir().read("gated.out").size() >= want.size(); }))
            << net.dir().read("gated.out");
    }
    EXPECT_EQ(net.dir().read("gated.out"), want);
}

TEST_P(SpoolLanJobs, TheOperatorSeesEveryUsersFiles) {
    print_at("WS1", "alice's");
    print_at("SERVER1", "the operator's");  // SERVER1's own LPT1
    ASSERT_EQ(printed_at_least(23), "alice's\fthe operator's\f");
    calls_at server1(net.socket("SERVER1"));
    std::vector<spool::spool_file_entry> files;
    ASSERT_EQ(spool::fetch_spool_files(server1.program, 1, files), 0);
    EXPECT_EQ(files.size(), 1u) << "own files only";
    server1.program.all_users = true;
    ASSERT_EQ(spool::fetch_spool_files(server1.program, 1, files), 0);
    std::string owners;
    for (const auto& f : files) owners += std::string(f.owner.begin(), f.owner.end()) + "|";
    EXPECT_NE(owners.find("ALICE   "), std::string::npos) << owners;
    EXPECT_NE(owners.find("OPERATOR"), std::string::npos) << owners;
}

}  // namespace
