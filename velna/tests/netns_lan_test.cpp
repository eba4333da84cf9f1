// Two nodes, each in a network namespace of its own, joined by a veth pair with addresses of
// the test's own: the link is cut while a request is on its way, the program hears 01h within
// the peer timeout, both daemons go on serving, and the mended link carries requests again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/link/velna_link.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"
#include "tests/support/eventually.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using velna::testing::run_program;

constexpr int peer_timeout_ms = 600;

// The ip command of iproute2, or "" without one.
const std::string& ip_command() {
    static const std::string found = [] {
        for (const char* p : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
            if (access(p, X_OK) == 0) return std::string(p);
        return std::string();
    }();
    return found;
}

bool ip(std::vector<std::string> args) {
    if (ip_command().empty()) return false;
    args.insert(args.begin(), ip_command());
    return run_program(args).status == 0;
}

// Two namespaces, A (10.211.0.1) and B (10.211.0.2), and the veth pair between them.
class namespace_pair {
public:
    namespace_pair() {
        const std::string tag = std::to_string(getpid());
        a_ = "vnlan-" + tag + "-a";
        b_ = "vnlan-" + tag + "-b";
        const std::string va = "vn" + tag + "a", vb = "vn" + tag + "b";
        if (geteuid() != 0) {
            why_not_ = "making network namespaces needs root";
            return;
        }
        if (ip_command().empty()) {
            why_not_ = "no ip command (iproute2)";
            return;
        }
        if (!ip({"netns", "add", a_})) {
            why_not_ = "ip netns add failed: network namespaces are not allowed here";
            return;
        }
        made_ = ip({"netns", "add", b_}) &&
                ip({"link", "add", va, "netns", a_, "type", "veth", "peer", "name", vb, "netns", b_}) &&
                ip({"-n", a_, "addr", "add", "10.211.0.1/24", "dev", va}) &&
                ip({"-n", b_, "addr", "add", "10.211.0.2/24", "dev", vb}) &&
                ip({"-n", a_, "link", "set", "lo", "up"}) && ip({"-n", b_, "link", "set", "lo", "up"}) &&
                ip({"-n", a_, "link", "set", va, "up"}) && ip({"-n", b_, "link", "set", vb, "up"});
        if (!made_) why_not_ = "a veth pair between namespaces could not be made";
        va_ = va;
    }
    ~namespace_pair() {
        ip({"netns", "del", a_});  // takes the veth pair with it
        ip({"netns", "del", b_});
    }
    bool made() const { return made_; }
    const std::string& why_not() const { return why_not_; }
    const std::string& a() const { return a_; }
    const std::string& b() const { return b_; }
    // The far end goes down: what B sends to A is lost without a word, as on a cut cable.
    bool cut() { return ip({"-n", a_, "link", "set", va_, "down"}); }
    bool mend() { return ip({"-n", a_, "link", "set", va_, "up"}); }
    // Whether a TCP connection to port is established in namespace A.
    bool connection_to(int port) const {
        auto r = run_program({ip_command(), "netns", "exec", a_, "cat", "/proc/net/tcp"});
        char hex[8];
        std::snprintf(hex, sizeof hex, ":%04X", port);
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::string n, local, remote, state;
            f >> n >> local >> remote >> state;
            if (local.ends_with(hex) && state == "01") return true;
        }
        return false;
    }

private:
    std::string a_, b_, va_, why_not_;
    bool made_ = false;
};

// A velnad run inside a namespace.
class node_in {
public:
    node_in(const std::string& ns, const std::string& profile, const std::string& log) {
        std::vector<std::string> argv = {ip_command(), "netns", "exec", ns, velna::testing::bin_path("velnad"),
                                         "--profile", profile};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, fd, 1);
        posix_spawn_file_actions_adddup2(&fa, fd, 2);
        if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fd);
    }
    ~node_in() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

bool answers(const std::string& socket, std::chrono::milliseconds within = 10s) {
    return vn_test::eventually([&] { return platform::velna_link(socket).int2a_ah() != 0; }, within);
}

std::string profile(const std::string& id, bool superstation, const std::string& listen,
                    const std::string& peer, const std::string& peer_address) {
    return "[node]\nid = \"" + id + "\"\nuser = \"OPERATOR\"\nsuperstation = " +
           (superstation ? "true" : "false") + "\nsocket = \"" + id + ".sock\"\nlisten = \"" + listen +
           "\"\nkey_file = \"lan.key\"\nclock = \"" + id + ".clock\"\npeer_timeout_ms = " +
           std::to_string(peer_timeout_ms) + "\n[peers]\n" + peer + " = \"" + peer_address + "\"\n";
}

TEST(lan_across_namespaces, a_cut_link_times_out_the_request_and_a_mended_one_serves_again) {
    namespace_pair nets;
    if (!nets.made()) GTEST_SKIP() << nets.why_not();
    velna::testing::scratch_dir dir;
    ASSERT_EQ(run_program({velna::testing::bin_path("velnad"), "--new-key", dir.path("lan.key")}).status, 0);
    dir.write("SERVER1.toml", profile("SERVER1", true, "10.211.0.1:7101", "WS1", "10.211.0.2:7102"));
    dir.write("WS1.toml", profile("WS1", false, "10.211.0.2:7102", "SERVER1", "10.211.0.1:7101"));
    node_in server(nets.a(), dir.path("SERVER1.toml"), dir.path("SERVER1.log"));
    node_in ws(nets.b(), dir.path("WS1.toml"), dir.path("WS1.log"));
    ASSERT_TRUE(answers(dir.path("SERVER1.sock"))) << dir.read("SERVER1.log");
    ASSERT_TRUE(answers(dir.path("WS1.sock"))) << dir.read("WS1.log");
    const std::string ws_socket = dir.path("WS1.sock"), server_socket = dir.path("SERVER1.sock");

    auto first = velna::test_util::node_status(ws_socket, "SERVER1");
    ASSERT_TRUE(first.ok) << std::hex << first.ax << "\n" << dir.read("WS1.log");

    // SERVER1 is held so that the request waits on the link; the cut comes while it waits.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    const auto asked = std::chrono::steady_clock::now();
    auto pending = std::async(std::launch::async, [&] { return velna::test_util::node_status(ws_socket, "SERVER1"); });
    ASSERT_TRUE(vn_test::eventually([&] { return nets.connection_to(7101); }, 5s))
        << "the request never reached SERVER1's side";
    ASSERT_TRUE(nets.cut());
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    auto cut_off = pending.get();
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_FALSE(cut_off.ok);
    EXPECT_EQ(cut_off.ax, 0x01FF) << "TIME OUT ON RESPONSE";
    EXPECT_LT(took, std::chrono::milliseconds(peer_timeout_ms) + 1s) << "the program waited past the peer timeout";

    // Both go on serving their own programs while the link is down.
    auto own = velna::test_util::node_status(server_socket, "SERVER1");
    EXPECT_TRUE(own.ok) << std::hex << own.ax;
    EXPECT_NE(platform::velna_link(ws_socket).int2a_ah(), 0);
    auto while_cut = velna::test_util::node_status(ws_socket, "SERVER1");
    EXPECT_EQ(while_cut.ax, 0x01FF);

    ASSERT_TRUE(nets.mend());
    bool again = false;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!again && std::chrono::steady_clock::now() < deadline) again = velna::test_util::node_status(ws_socket, "SERVER1").ok;
    EXPECT_TRUE(again) << "the mended link carries no request\n" << dir.read("WS1.log");
}

}  // namespace
