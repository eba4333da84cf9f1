// Two nodes, each in a network namespace of its own, joined by a veth pair with addresses of
// the test's own: the link is cut while a request is on its way, the program hears 01h within
// the peer timeout, both daemons go on serving, and the mended link carries requests again. A
// capture whose link goes silent is cut at the superstation in seconds, and a superstation
// that restarted while its goodbye could not reach the workstation is asked again.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/link/velna_link.h"
#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/netns.h"
#include "velna/testing/node_test_util.h"

namespace {

using namespace std::chrono_literals;
using velna::testing::run_program;

constexpr int peer_timeout_ms = 600;

// The first of paths that can be run, or "".
std::string tool(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (access(p, X_OK) == 0) return p;
    return {};
}

// Two namespaces, A (10.211.0.1) and B (10.211.0.2), and the veth pair between them.
class namespace_pair {
public:
    bool made() const { return nets_.made(); }
    const std::string& why_not() const { return nets_.why_not(); }
    const velna::testing::network_namespaces& nets() const { return nets_; }
    // The far end goes down: what B sends to A is lost without a word, as on a cut cable.
    bool cut() { return nets_.cut("A"); }
    bool mend() { return nets_.mend("A"); }
    // A's sockets to B are gone without a packet, as when a host restarts unseen; false when
    // the kernel cannot destroy sockets here (ss -K).
    bool forget_connections_in_a() const {
        const std::string ss = tool({"/usr/bin/ss", "/bin/ss", "/usr/sbin/ss", "/sbin/ss"});
        if (ss.empty()) return false;
        nets_.run_in("A", {ss, "-K", "dst", "10.211.0.2"});
        auto r = nets_.run_in("A", {ss, "-tnH", "dst", "10.211.0.2"});
        return r.status == 0 && r.out.empty();
    }
    // Whether a TCP connection to port is established in namespace A.
    bool connection_to(std::uint16_t port) const {
        auto r = nets_.run_in("A", {"cat", "/proc/net/tcp"});
        auto states = velna::test_util::tcp_states(port, velna::test_util::tcp_end::local, r.out);
        return std::count(states.begin(), states.end(), velna::test_util::tcp_established) > 0;
    }
    std::string tcp_table_in_b() const { return nets_.run_in("B", {"cat", "/proc/net/tcp"}).out; }
    // The bytes B's established connections to port have sent and A has not acknowledged.
    long unsent_bytes_to(std::uint16_t port) const {
        char hex[8];
        std::snprintf(hex, sizeof hex, ":%04X", port);
        std::istringstream lines(tcp_table_in_b());
        long bytes = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::string n, local, remote, state, queues;
            f >> n >> local >> remote >> state >> queues;
            if (remote.ends_with(hex) && state == "01")
                bytes += std::stol(queues.substr(0, 8), nullptr, 16);
        }
        return bytes;
    }

private:
    velna::testing::network_namespaces nets_{{"A", "B"}, "10.211.0"};
};

// A velnad run inside a namespace.
class node_in : public velna::testing::process_in {
public:
    node_in(const namespace_pair& nets, const std::string& node, const std::string& profile,
            const std::string& log)
        : process_in(nets.nets(), node, {velna::testing::bin_path("velnad"), "--profile", profile},
                     log) {}
};

// Every thread of pid has stopped (a signal stops a process's threads one by one).
bool stopped(pid_t pid) {
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        auto after_name = stat.rfind(')');
        if (after_name == std::string::npos || after_name + 2 >= stat.size()) return false;
        char state = stat[after_name + 2];
        if (state != 'T' && state != 't') return false;
    }
    return !ec;
}

bool answers(const std::string& socket, std::chrono::milliseconds within = 10s) {
    return vn_test::eventually([&] { return platform::velna_link(socket).int2a_ah() != 0; }, within);
}

// node_extra goes into [node], tables after [peers].
std::string profile(const std::string& id, bool superstation, const std::string& listen,
                    const std::string& peer, const std::string& peer_address,
                    const std::string& node_extra = "", const std::string& tables = "",
                    int timeout_ms = peer_timeout_ms) {
    return "[node]\nid = \"" + id +
           "\"\nuser = \"OPERATOR\"\nsuperstation = " + (superstation ? "true" : "false") +
           "\nsocket = \"" + id + ".sock\"\nlisten = \"" + listen +
           "\"\nkey_file = \"lan.key\"\nclock = \"" + id +
           ".clock\"\npeer_timeout_ms = " + std::to_string(timeout_ms) + "\n" + node_extra +
           "[peers]\n" + peer + " = \"" + peer_address + "\"\n" + tables;
}

// SERVER1 in A spools and prints its LPT1 to a file; WS1 in B prints its LPT1 there.
struct printing_lan {
    namespace_pair nets;
    velna::testing::scratch_dir dir;
    std::optional<node_in> server, ws;

    // False, and why, when the namespaces cannot be made here.
    bool start(const std::string& node_extra, std::string& why, int timeout_ms = peer_timeout_ms) {
        if (!nets.made()) return why = nets.why_not(), false;
        if (run_program({velna::testing::bin_path("velnad"), "--new-key", dir.path("lan.key")})
                .status != 0)
            return why = "no LAN key", false;
        dir.write("SERVER1.toml", profile("SERVER1", true, "10.211.0.1:7101", "WS1",
                                          "10.211.0.2:7102", node_extra + "spool_dir = \"spool\"\n",
                                          "[printers]\nLPT1 = \"file:lpt1.out\"\n", timeout_ms));
        dir.write("WS1.toml", profile("WS1", false, "10.211.0.2:7102", "SERVER1", "10.211.0.1:7101",
                                      node_extra, "[mounts]\nLPT1 = \"SERVER1\"\n", timeout_ms));
        start_server();
        ws.emplace(nets, "B", dir.path("WS1.toml"), dir.path("WS1.log"));
        if (!answers(ws_socket())) return why = "WS1 does not start: " + dir.read("WS1.log"), false;
        // A new link's first handshake may miss the short peer timeout on a busy machine.
        if (!vn_test::eventually([&] { return velna::test_util::node_status(ws_socket(), "SERVER1").ok; }))
            return why = "WS1 never reaches SERVER1: " + dir.read("WS1.log"), false;
        return true;
    }
    void start_server() {
        server.emplace(nets, "A", dir.path("SERVER1.toml"), dir.path("SERVER1.log"));
        answers(server_socket());
    }
    std::string ws_socket() const { return dir.path("WS1.sock"); }
    std::string server_socket() const { return dir.path("SERVER1.sock"); }
    std::string printed() const {
        std::error_code ec;
        return std::filesystem::exists(dir.path("lpt1.out"), ec) ? dir.read("lpt1.out")
                                                                 : std::string();
    }
    velna::testing::run_result velna_at_ws(std::vector<std::string> args) const {
        args.insert(args.begin(), velna::testing::bin_path("velna"));
        return run_program(args,
                           {{"VELNA_SOCKET", ws_socket()}, {"VN_CLOCK", dir.path("WS1.clock")}});
    }
};

TEST(lan_across_namespaces, a_cut_link_times_out_the_request_and_a_mended_one_serves_again) {
    namespace_pair nets;
    if (!nets.made()) GTEST_SKIP() << nets.why_not();
    velna::testing::scratch_dir dir;
    ASSERT_EQ(run_program({velna::testing::bin_path("velnad"), "--new-key", dir.path("lan.key")}).status, 0);
    dir.write("SERVER1.toml", profile("SERVER1", true, "10.211.0.1:7101", "WS1", "10.211.0.2:7102"));
    dir.write("WS1.toml", profile("WS1", false, "10.211.0.2:7102", "SERVER1", "10.211.0.1:7101"));
    node_in server(nets, "A", dir.path("SERVER1.toml"), dir.path("SERVER1.log"));
    node_in ws(nets, "B", dir.path("WS1.toml"), dir.path("WS1.log"));
    ASSERT_TRUE(answers(dir.path("SERVER1.sock"))) << dir.read("SERVER1.log");
    ASSERT_TRUE(answers(dir.path("WS1.sock"))) << dir.read("WS1.log");
    const std::string ws_socket = dir.path("WS1.sock"), server_socket = dir.path("SERVER1.sock");

    auto first = velna::test_util::node_status(ws_socket, "SERVER1");
    ASSERT_TRUE(first.ok) << std::hex << first.ax << "\n" << dir.read("WS1.log");

    // SERVER1 is held so that the request waits on the link; the cut comes while it waits.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    ASSERT_TRUE(vn_test::eventually([&] { return stopped(server.pid()); }))
        << "SERVER1 goes on running";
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

// WS1 prints; the link then goes silent (nothing crosses it either way, and nobody says so):
// SERVER1 cuts the capture within its peer_dead_after_s, keeps it unprinted and tells its user,
// long before the system's two hours of keepalive.
TEST(lan_across_namespaces, a_capture_whose_link_goes_silent_is_cut_kept_and_noticed_in_seconds) {
    constexpr int dead_after_s = 2;
    printing_lan lan;
    std::string why;
    if (!lan.start("peer_dead_after_s = " + std::to_string(dead_after_s) + "\n", why)) {
        if (!lan.nets.made()) GTEST_SKIP() << why;
        FAIL() << why;
    }
    platform::velna_link program(lan.ws_socket());
    ASSERT_TRUE(program.capture(1).taken);
    ASSERT_EQ(program.print(std::vector<std::uint8_t>(5000, 'p')), 0);
    const std::string spooled = lan.dir.path("spool/OPERATOR/PRNT--01");
    ASSERT_TRUE(vn_test::eventually([&] {
        std::error_code ec;
        return std::filesystem::exists(spooled, ec) && std::filesystem::file_size(spooled, ec) >= 5000;
    })) << lan.dir.read("SERVER1.log");

    ASSERT_TRUE(lan.nets.cut());
    const auto cut_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(vn_test::eventually(
        [&] { return lan.dir.read("SERVER1.log").find("cut off") != std::string::npos; }, 30s))
        << lan.dir.read("SERVER1.log");
    EXPECT_LT(std::chrono::steady_clock::now() - cut_at, std::chrono::seconds(dead_after_s) + 5s);
    EXPECT_NE(lan.dir.read("SERVER1.log").find("link lost"), std::string::npos)
        << lan.dir.read("SERVER1.log");
    // The program hears of it at its next print or its end, within the peer timeout.
    const std::uint16_t more = program.print(std::vector<std::uint8_t>(5000, 'q'));
    const std::uint16_t end = program.end_print();
    EXPECT_TRUE(more != 0 || end != 0) << "the program was told its print failed";

    ASSERT_TRUE(lan.nets.mend());
    std::string notices;
    EXPECT_TRUE(vn_test::eventually([&] {
        notices = lan.velna_at_ws({"notices"}).out;
        return notices.find("PRNT--01") != std::string::npos &&
               notices.find("cut off") != std::string::npos;
    })) << notices;
    EXPECT_EQ(lan.printed(), "") << "nothing cut prints as if whole";
}

// SERVER1 is killed while the link is down and started again: its goodbye never reached WS1,
// whose kept connection looks open. A print's open goes on it while the link is still down,
// is answered with a reset once the link is back, and goes again on a new connection; the
// next question goes through too.
TEST(lan_across_namespaces, a_superstation_restarted_unseen_is_asked_again_on_a_new_connection) {
    printing_lan lan;
    std::string why;
    // Time for the request's first retransmission, which meets the reset.
    if (!lan.start("", why, 3000)) {
        if (!lan.nets.made()) GTEST_SKIP() << why;
        FAIL() << why;
    }
    ASSERT_TRUE(lan.nets.cut());
    // Its end goes first, so that no goodbye waits to be sent again once the link is back.
    if (!lan.nets.forget_connections_in_a())
        GTEST_SKIP() << "the kernel cannot destroy sockets here (ss -K)";
    lan.server->kill_now();
    lan.start_server();

    lan.dir.write("page.txt", "page\r\n");
    auto printing = std::async(std::launch::async, [&] {
        return lan.velna_at_ws({"print", lan.dir.path("page.txt"), "LPT1"});
    });
    // The open waits on WS1's kept connection, unsent for want of a link.
    ASSERT_TRUE(vn_test::eventually([&] { return lan.nets.unsent_bytes_to(7101) > 0; }))
        << lan.nets.tcp_table_in_b();
    ASSERT_TRUE(lan.nets.mend());
    auto printed = printing.get();
    EXPECT_EQ(printed.status, 0) << printed.err << lan.dir.read("WS1.log");
    EXPECT_NE(lan.dir.read("WS1.log").find("goes again on a new one"), std::string::npos)
        << lan.dir.read("WS1.log");
    EXPECT_TRUE(vn_test::eventually([&] { return lan.printed() == "page\r\n\f"; }))
        << lan.printed();
    auto status = velna::test_util::node_status(lan.ws_socket(), "SERVER1");
    EXPECT_TRUE(status.ok) << std::hex << status.ax << "\n" << lan.dir.read("WS1.log");
}

}  // namespace
