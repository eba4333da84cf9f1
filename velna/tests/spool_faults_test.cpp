// Spooling across two real nodes the way an office meets its faults: programs printing at once
// on one node, a spool disk that fills up, a link or a daemon that dies in the middle of a
// print, a printer that blocks, fails or is slow, many long prints at once, a node out of
// descriptors, and a spool folder tampered with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "platform/link/velna_link.h"
#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using namespace std::chrono_literals;
using velna::test_util::node_status;
using velna::test_util::count_of;
using velna::testing::bin_path;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::run_program;
using velna::testing::run_result;

using vn_test::eventually;

// A document of n lines that name it, so that a page of it names its document.
std::string document(char name, int lines) {
    std::string out;
    for (int i = 0; i < lines; ++i) out += std::string(1, name) + " line " + std::to_string(i) + std::string(40, name) + "\r\n";
    return out;
}

struct spool_faults : ::testing::Test {
    lan net;
    node_options server, ws;
    std::string more_printers;

    void SetUp() override {
        // A print that fails stops reading its pipe; the test's write must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        velna::testing::printing_pair(server, ws);
        ws.user = "ALICE";
    }

    void start(const std::string& printer = "file:lpt1.out") {
        server.tables = "[printers]\nLPT1 = \"" + printer + "\"\n" + more_printers;
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }

    run_result run(const std::string& node, const std::string& program, std::vector<std::string> args) {
        args.insert(args.begin(), bin_path(program));
        return run_program(args, {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)}});
    }
    run_result velna(const std::string& node, std::vector<std::string> args) { return run(node, "velna", args); }
    run_result vnspool(const std::string& node, std::vector<std::string> args) { return run(node, "vnspool", args); }

    std::string file(const std::string& name) const { return net.dir().read(name); }
    std::string printed() const { return file("lpt1.out"); }
    std::string path(const std::string& name) const { return net.dir().path(name); }

    run_result print(const std::string& node, const std::string& name, const std::string& text) {
        net.dir().write(name, text);
        return velna(node, {"print", path(name), "LPT1"});
    }
    // No job line (they open with the job's number) in the queue at the superstation.
    bool queue_empty() {
        auto r = velna("SERVER1", {"queue", "LPT1"});
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) return false;
        return r.status == 0;
    }
};

// A print whose source is a pipe: `velna print` holds the port open while the test feeds it.
class held_print {
public:
    held_print(spool_faults& t, const std::string& node, const std::string& name) : fifo_(t.path(name)) {
        ::mkfifo(fifo_.c_str(), 0600);
        done_ = std::async(std::launch::async, [&t, node, this] { return t.velna(node, {"print", fifo_, "LPT1"}); });
        fd_ = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);  // until the tool has opened it
    }
    ~held_print() {
        finish();
        if (done_.valid()) done_.wait();
    }
    // More than a chunk, so the bytes reach the superstation now, not at the close.
    void feed(const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            ssize_t n = ::write(fd_, text.data() + at, text.size() - at);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    run_result finish() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return done_.valid() ? done_.get() : result_;
    }

private:
    std::string fifo_;
    int fd_ = -1;
    std::future<run_result> done_;
    run_result result_;
};

TEST_F(spool_faults, TwoProgramsPrintingAtOnceOnOneNodeGetAJobEach) {
    start();
    // Over a chunk a piece, so that both reach the superstation in turns.
    const std::string a = document('A', 16000), b = document('B', 16000);  // 730 KB each
    {
        held_print first(*this, "WS1", "a.fifo"), second(*this, "WS1", "b.fifo");
        for (std::size_t at = 0; at < a.size(); at += 300000) {
            first.feed(a.substr(at, 300000));
            second.feed(b.substr(at, 300000));
        }
        ASSERT_EQ(second.finish().status, 0);
        ASSERT_EQ(first.finish().status, 0);
    }
    std::string out;
    ASSERT_TRUE(eventually([&] { return (out = printed()).size() >= a.size() + b.size() + 2; })) << out.size();
    EXPECT_EQ(out, b + "\f" + a + "\f") << "two whole documents, in the order they ended";
}

TEST_F(spool_faults, PrintsIntoAnInitiatedFileGoInWholeInTheOrderTheyClose) {
    start();
    ASSERT_EQ(vnspool("WS1", {"LPT1,I,both.prn"}).status, 0);
    const std::string a = document('A', 12000), b = document('B', 12000);
    {
        held_print first(*this, "WS1", "a.fifo"), second(*this, "WS1", "b.fifo");
        first.feed(a.substr(0, 300000));
        second.feed(b);
        first.feed(a.substr(300000));
        ASSERT_EQ(second.finish().status, 0);
        ASSERT_EQ(first.finish().status, 0);
    }
    ASSERT_EQ(vnspool("WS1", {"LPT1,T"}).status, 0);
    std::string out;
    ASSERT_TRUE(eventually([&] { return (out = printed()).size() >= a.size() + b.size() + 1; }));
    EXPECT_EQ(out, b + a + "\f");
}

// The spool directory on a disk of its own that a big print fills.
TEST_F(spool_faults, APrintThatFillsTheDiskIsDiscardedWholeAndGluesNothingToTheNext) {
    std::filesystem::create_directories(path("spool"));
    if (::mount("tmpfs", path("spool").c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct unmount {
        std::string at;
        ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } later{path("spool")};
    // Jobs wait at the printer until the gate opens, so the first stays queued through the fault.
    start("command:while [ ! -e '" + path("gate") + "' ]; do sleep 0.01; done; cat >> '" + path("lpt1.out") + "'");
    ASSERT_EQ(print("WS1", "first.txt", "first\r\n").status, 0);
    auto big = print("WS1", "big.txt", std::string(3 << 20, 'X'));
    EXPECT_EQ(big.status, 1) << "a print that could not be stored is reported as failed";
    EXPECT_EQ(count_of(net.log("SERVER1"), "cannot be stored"), 1u) << net.log("SERVER1");
    auto files = vnspool("WS1", {"LPT1,R"});
    EXPECT_EQ(count_of(files.out, "PRNT--"), 1u) << "only the first print's file is left:\n" << files.out;
    ASSERT_EQ(print("WS1", "second.txt", "second\r\n").status, 0) << "room again once the failed print is gone";
    net.dir().write("gate", "");
    std::string out;
    ASSERT_TRUE(eventually([&] { return (out = printed()).size() >= 16; }));
    EXPECT_EQ(out, "first\r\n\fsecond\r\n\f");
}

// The workstation's velnad dies in the middle of a print: what arrived is never printed, and
// stays for its user to print or delete.
TEST_F(spool_faults, ACaptureCutOffByADeadWorkstationIsKeptUnprinted) {
    start();
    {
        held_print cut(*this, "WS1", "cut.fifo");
        cut.feed(document('C', 8000));
        // Until the superstation has the bytes there is nothing to keep.
        ASSERT_TRUE(eventually([&] {
            return std::filesystem::exists(path("spool/ALICE/PRNT--01")) &&
                   std::filesystem::file_size(path("spool/ALICE/PRNT--01")) >= 262144;
        }));
        net.kill("WS1");
        EXPECT_NE(cut.finish().status, 0);
    }
    ASSERT_TRUE(eventually([&] { return net.log("SERVER1").find("cut off") != std::string::npos; })) << net.log("SERVER1");
    net.start("WS1", ws);
    EXPECT_TRUE(queue_empty()) << velna("SERVER1", {"queue"}).out;
    auto notices = velna("WS1", {"notices"});
    EXPECT_NE(notices.out.find("PRNT--01"), std::string::npos) << notices.out;
    EXPECT_NE(notices.out.find("cut off"), std::string::npos) << notices.out;
    EXPECT_EQ(printed(), "");
    auto files = vnspool("WS1", {"LPT1,R"});
    EXPECT_NE(files.out.find("PRNT--01"), std::string::npos) << files.out;
    ASSERT_EQ(vnspool("WS1", {"LPT1,P,PRNT--01"}).status, 0);
    EXPECT_TRUE(eventually([&] { return printed().size() >= 262144; }));
}

// The superstation restarts in the middle of a print: the capture's end, when it comes, does
// not count, and the program is told its print failed.
TEST_F(spool_faults, ACaptureAcrossASuperstationRestartIsCutOff) {
    start();
    held_print cut(*this, "WS1", "cut.fifo");
    cut.feed(document('R', 8000));
    ASSERT_TRUE(eventually([&] {
        return std::filesystem::exists(path("spool/ALICE/PRNT--01")) &&
               std::filesystem::file_size(path("spool/ALICE/PRNT--01")) >= 262144;
    }));
    net.kill("SERVER1");
    net.start("SERVER1", server);
    cut.feed(document('S', 1000));
    EXPECT_NE(cut.finish().status, 0) << "the program is told";
    EXPECT_TRUE(queue_empty()) << velna("SERVER1", {"queue"}).out;
    EXPECT_NE(velna("WS1", {"notices"}).out.find("cut off"), std::string::npos);
    EXPECT_EQ(printed(), "");
}

// A superstation killed and started again between two requests: the connection WS1 kept to it
// is not handed out again, and the next question and the next print go on new ones.
TEST_F(spool_faults, AfterASuperstationRestartTheNextRequestAndPrintGoThrough) {
    start();
    ASSERT_EQ(print("WS1", "one.txt", "one\r\n").status, 0);
    ASSERT_TRUE(node_status(net.socket("WS1"), "SERVER1").ok);
    // Printed and done with, or the restarted superstation prints it again.
    ASSERT_TRUE(eventually([&] { return printed() == "one\r\n\f" && queue_empty(); })) << printed();
    net.kill("SERVER1");
    net.start("SERVER1", server);
    auto status = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_TRUE(status.ok) << std::hex << status.ax << "\n" << net.log("WS1");
    EXPECT_EQ(print("WS1", "two.txt", "two\r\n").status, 0) << net.log("WS1");
    EXPECT_TRUE(eventually([&] { return printed() == "one\r\n\ftwo\r\n\f"; })) << printed();
}

// A queue request (N) that SERVER1 takes but answers too late: WS1 reports it failed and never
// sends it again, so the file prints once.
TEST_F(spool_faults, AQueueRequestWithoutAnAnswerFailsAndIsNotSentAgain) {
    std::filesystem::create_directories(path("server1-c"));
    net.dir().write("server1-c/NOTES.TXT", "notes\r\n");
    more_printers = "[shares]\nC = \"server1-c\"\n";
    ws.node_extra = "peer_timeout_ms = 300\n";
    start();
    // Two connections kept from earlier requests, as in any busy office: one of a print, one
    // of a question asked while it printed. Either could carry the request again.
    {
        platform::velna_link program(net.socket("WS1"));
        ASSERT_TRUE(program.capture(1).taken);
        ASSERT_EQ(program.print(std::vector<std::uint8_t>{'x'}), 0);
        ASSERT_TRUE(node_status(net.socket("WS1"), "SERVER1").ok);
        ASSERT_EQ(program.end_print(), 0);
    }
    ASSERT_TRUE(eventually([&] { return printed() == "x\f"; }));
    const std::string text = "C:\\NOTES.TXT";
    std::vector<std::uint8_t> block(18 + text.size(), 0);
    block[0] = 9;  // N
    std::fill(block.begin() + 4, block.begin() + 13, ' ');
    block[13] = 0xFF;
    block[15] = 1;
    block[16] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), block.begin() + 18);
    platform::velna_wire::registers regs;
    regs.ax = 0x8E00;

    const pid_t server_pid = net.pid("SERVER1");
    ASSERT_EQ(::kill(server_pid, SIGSTOP), 0);
    auto answer = platform::velna_link(net.socket("WS1")).call(regs, block);
    ASSERT_EQ(::kill(server_pid, SIGCONT), 0);
    EXPECT_TRUE(answer.carry);
    EXPECT_EQ(answer.regs.ax, 0x01FF) << std::hex << answer.regs.ax;

    // SERVER1 has read whatever reached it once no connection from WS1 waits on it any more.
    const std::uint16_t port = net.port("SERVER1");
    EXPECT_TRUE(eventually([&] {
        auto states = velna::test_util::tcp_states(port, velna::test_util::tcp_end::local,
                                                   velna::test_util::tcp_table());
        return std::count(states.begin(), states.end(), velna::test_util::tcp_close_wait) == 0;
    }));
    EXPECT_TRUE(eventually([&] { return printed() == "x\fnotes\r\n\f" && queue_empty(); }))
        << printed();
    EXPECT_EQ(printed(), "x\fnotes\r\n\f") << "printed once";
}

// A program that prints a header and then works for longer than a silent link is given: the
// link is live (its kernel answers the probes), so the print is not cut and comes out whole.
TEST_F(spool_faults, APrintThatPausesLongerThanTheDeadTimeIsNotCut) {
    const char* ss = nullptr;
    for (const char* p : {"/usr/bin/ss", "/bin/ss", "/usr/sbin/ss", "/sbin/ss"})
        if (::access(p, X_OK) == 0) ss = p;
    if (!ss) GTEST_SKIP() << "no ss (iproute2) to see how long the link has been quiet";
    constexpr int dead_after_s = 2;
    server.node_extra += "peer_dead_after_s = " + std::to_string(dead_after_s) + "\n";
    ws.node_extra += "peer_dead_after_s = " + std::to_string(dead_after_s) + "\n";
    start();
    const std::uint16_t port = net.port("SERVER1");
    // How long every connection at SERVER1's port has received no data (ss's lastrcv, in ms).
    auto quiet_ms = [&] {
        auto r = run_program(
            {ss, "-tniH", "state", "established", "( sport = :" + std::to_string(port) + " )"});
        long least = -1;
        for (std::size_t at = r.out.find("lastrcv:"); at != std::string::npos;
             at = r.out.find("lastrcv:", at + 1)) {
            long ms = std::stol(r.out.substr(at + 8));
            least = least < 0 ? ms : std::min(least, ms);
        }
        return least;
    };

    platform::velna_link program(net.socket("WS1"));
    ASSERT_TRUE(program.capture(1).taken);
    const std::string head = "HEADER\r\n", rest = "the rest, minutes later\r\n";
    ASSERT_EQ(program.print({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()}), 0);
    // The program works: nothing crosses the link for longer than a dead one is given.
    ASSERT_TRUE(eventually([&] { return quiet_ms() > (dead_after_s + 1) * 1000; }, 10s))
        << quiet_ms();
    ASSERT_EQ(program.print({reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()}), 0);
    EXPECT_EQ(program.end_print(), 0) << net.log("SERVER1");
    EXPECT_TRUE(eventually([&] { return printed() == head + rest + "\f"; }))
        << printed() << net.log("SERVER1");
}

// A printer command that reads nothing: SIGTERM still ends velnad in time, the command goes
// with it, the spool directory is free for the next velnad, and the job prints whole then.
TEST_F(spool_faults, AStopEndsWhateverThePrinterDoes) {
    start("command:echo $$ > '" + path("printer.pid") + "'; exec sleep 600");
    const std::string big = std::string(4 << 20, 'Z');
    ASSERT_EQ(print("WS1", "big.txt", big).status, 0);
    ASSERT_TRUE(eventually([&] { return file("printer.pid").find('\n') != std::string::npos; }));
    pid_t printer = std::atoi(file("printer.pid").c_str());
    auto stopped = std::async(std::launch::async, [&] { return net.stop("SERVER1"); });
    ASSERT_EQ(stopped.wait_for(12s), std::future_status::ready) << "velnad did not end after SIGTERM";
    EXPECT_EQ(stopped.get(), 0);
    EXPECT_TRUE(eventually([&] { return ::kill(printer, 0) != 0; })) << "the printer command outlived velnad";
    server.tables = "[printers]\nLPT1 = \"file:lpt1.out\"\n";
    net.start("SERVER1", server);
    EXPECT_TRUE(eventually([&] { return printed().size() >= big.size() + 1; }));
    EXPECT_EQ(printed(), big + "\f");
}

// Killed outright, velnad's printer command ends too rather than take the cut print for whole.
TEST_F(spool_faults, APrinterCommandEndsWithAKilledVelnad) {
    start("command:echo $$ > '" + path("printer.pid") + "'; while [ ! -e '" + path("gate") +
          "' ]; do sleep 0.01; done; cat > '" + path("cut.out") + "'");
    ASSERT_EQ(print("WS1", "big.txt", std::string(4 << 20, 'K')).status, 0);
    ASSERT_TRUE(eventually([&] { return file("printer.pid").find('\n') != std::string::npos; }));
    pid_t printer = std::atoi(file("printer.pid").c_str());
    net.kill("SERVER1");
    EXPECT_TRUE(eventually([&] { return ::kill(printer, 0) != 0; })) << "the printer command outlived velnad";
    net.dir().write("gate", "");
    EXPECT_FALSE(std::filesystem::exists(path("cut.out")));
}

TEST_F(spool_faults, AnAbortFromAWorkstationAnswersBeforeASlowPrinterWindsDown) {
    ws.node_extra = "peer_timeout_ms = 1000\n";
    start("command:while IFS= read -r line; do sleep 0.2; done");
    ASSERT_EQ(print("WS1", "slow.txt", document('S', 20000)).status, 0);
    ASSERT_TRUE(eventually([&] { return velna("SERVER1", {"queue"}).out.find("printing") != std::string::npos; }));
    auto r = vnspool("WS1", {"LPT1,A"});
    EXPECT_EQ(r.out, "Your request has been executed") << r.out << "\n" << net.log("WS1");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(eventually([&] { return queue_empty(); }));
}

TEST_F(spool_faults, AFailingPrinterIsLoggedOnceAndShownByQueueAndStatus) {
    start("command:exit 3");
    ASSERT_EQ(print("WS1", "a.txt", "a\r\n").status, 0);
    ASSERT_TRUE(eventually([&] { return net.log("SERVER1").find("failed on job") != std::string::npos; }));
    std::string log = net.log("SERVER1");
    EXPECT_NE(log.find("LPT1 (command:exit 3) failed on job 1: the command exited with status 3"), std::string::npos) << log;
    auto q = velna("WS1", {"queue"});
    EXPECT_NE(q.out.find("failing"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("the command exited with status 3"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("PRNT--01"), std::string::npos) << "the job stays queued:\n" << q.out;
    auto s = velna("SERVER1", {"status"});
    EXPECT_NE(s.out.find("PRINTER  LPT1 failing"), std::string::npos) << s.out;
    ASSERT_EQ(print("WS1", "b.txt", "b\r\n").status, 0);
    EXPECT_EQ(count_of(net.log("SERVER1"), "failed on job"), 1u) << "once per change of state";
}

// Many long prints at once: each holds a capture at the superstation, and requests from
// every node, the ones printing too, are still answered. Three users, as one user has at most
// 99 spool files; two printers, so that no queue fills.
TEST_F(spool_faults, ManyLongPrintsLeaveRequestsAnswered) {
    const std::vector<std::string> nodes = {"WS1", "WS2", "WS3"};
    server.peers = nodes;
    more_printers = "LPT2 = \"file:lpt2.out\"\n";
    start();
    for (std::size_t n = 1; n < nodes.size(); ++n) {
        node_options other = ws;
        other.user = "USER" + std::to_string(n);
        other.tables = std::string("[mounts]\nLPT1 = \"SERVER1") + (n % 2 ? ":LPT2" : "") + "\"\n";
        net.start(nodes[n], other);
    }
    constexpr int captures = 258;
    std::vector<platform::velna_link> links;
    links.reserve(captures);
    for (int i = 0; i < captures; ++i) {
        links.emplace_back(net.socket(nodes[static_cast<std::size_t>(i) % nodes.size()]));
        auto taken = links.back().capture(1);
        ASSERT_TRUE(taken.taken && !taken.error) << i << ": " << taken.why;
        ASSERT_EQ(links.back().print(std::vector<std::uint8_t>(100, static_cast<std::uint8_t>('a' + i % 26))), 0) << i;
    }
    std::string rss;
    std::ifstream status("/proc/" + std::to_string(net.pid("SERVER1")) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) rss = line.substr(6);
    RecordProperty("superstation_rss_with_258_captures", rss);
    for (const auto& node : nodes) {
        EXPECT_TRUE(node_status(net.socket(node), "SERVER1").ok) << node;
        EXPECT_EQ(velna(node, {"queue"}).status, 0) << node;
        EXPECT_EQ(vnspool(node, {"LPT1,R"}).status, 0) << node;
    }
    for (auto& l : links) EXPECT_EQ(l.end_print(), 0);
    EXPECT_TRUE(eventually([&] { return printed().size() + file("lpt2.out").size() >= captures * 101u; }, 30s))
        << printed().size() << " + " << file("lpt2.out").size();
}

// Out of descriptors, a node waits and says so once rather than spin, and takes connections
// again once they are free.
TEST_F(spool_faults, ANodeOutOfDescriptorsPausesAndRecovers) {
#if defined(VN_SANITIZED)
    // The undefined-behaviour sanitizer tests a dynamic type by probing memory through a pipe:
    // in a process out of descriptors it reports false errors and ends velnad.
    GTEST_SKIP() << "the sanitizers' own checks need spare descriptors";
#endif
    server.launcher = {"/usr/bin/prlimit", "--nofile=48:48", "--"};
    start();
    std::vector<int> held;
    for (int i = 0; i < 80; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, net.socket("SERVER1").c_str(), sizeof a.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            break;
        }
        held.push_back(fd);
    }
    ASSERT_TRUE(eventually([&] { return net.log("SERVER1").find("cannot take connections") != std::string::npos; }))
        << net.log("SERVER1");
    auto cpu = [&] {
        std::ifstream in("/proc/" + std::to_string(net.pid("SERVER1")) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string skip;
        long utime = 0, stime = 0;
        for (int i = 0; i < 11; ++i) fields >> skip;
        fields >> utime >> stime;
        return utime + stime;
    };
    long before = cpu();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(cpu() - before, sysconf(_SC_CLK_TCK) / 4) << "velnad spins while out of descriptors";
    for (int fd : held) ::close(fd);
    EXPECT_TRUE(eventually([&] { return node_status(net.socket("WS1"), "SERVER1").ok; })) << net.log("SERVER1");
    EXPECT_TRUE(eventually([&] { return velna("SERVER1", {"status"}).status == 0; })) << net.log("SERVER1");
    // Once for each time it ran out, not once for each connection it could not take.
    std::string log = net.log("SERVER1");
    EXPECT_LE(count_of(log, "cannot take connections"), count_of(log, "takes connections again") + 1) << log;
}

TEST_F(spool_faults, TheSpoolFolderIsOursAloneWhateverTheUmask) {
    server.launcher = {"/bin/sh", "-c", "umask 000; exec \"$0\" \"$@\""};
    start();
    ASSERT_EQ(print("WS1", "a.txt", "a\r\n").status, 0);
    auto mode = [&](const std::string& p) { return std::filesystem::status(path(p)).permissions(); };
    using std::filesystem::perms;
    EXPECT_EQ(mode("spool"), perms::owner_all);
    EXPECT_EQ(mode("spool/ALICE"), perms::owner_all);
    EXPECT_EQ(mode("spool/spool.db"), perms::owner_read | perms::owner_write);
    // A user folder swapped for a link leads nowhere.
    std::filesystem::create_directories(path("elsewhere"));
    std::filesystem::remove_all(path("spool/ALICE"));
    std::filesystem::create_directory_symlink(path("elsewhere"), path("spool/ALICE"));
    EXPECT_NE(print("WS1", "b.txt", "b\r\n").status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(path("elsewhere")));
    EXPECT_EQ(net.stop("SERVER1"), 0);
    // A spool folder others may write is refused, naming it.
    std::filesystem::permissions(path("spool"), perms::all);
    auto r = run_program({bin_path("velnad"), "--profile", net.profile("SERVER1")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(path("spool") + ": can be written by group or others"), std::string::npos) << r.err;
}

}  // namespace
