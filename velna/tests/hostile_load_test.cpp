// A node under load from strangers and from many programs: real peers and programs still get
// their answers, and the log stays short.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <vector>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_link.h"
#include "platform/link/velna_wire.h"
#include "velna/peer/peer_wire.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using velna::test_util::node_status;
using velna::test_util::resident_kib;
using velna::testing::lan;
using velna::testing::node_options;

int connect_from(const char* source, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::size_t lines_of(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(VelnaLoad, StrangersHoldingConnectionsCannotCutARealPeerOff) {
    lan net;
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    server.node_extra = "peer_timeout_ms = 10000";  // each stranger may hold its slot a long while
    node_options ws;
    ws.peers = {"SERVER1"};
    net.start("SERVER1", server);
    net.start("WS1", ws);
    std::vector<int> junk;
    for (int i = 0; i < 200; ++i) {
        int fd = connect_from("127.0.0.2", net.port("SERVER1"));
        ASSERT_GE(fd, 0) << i;
        junk.push_back(fd);
    }
    for (int i = 0; i < 3; ++i) {
        auto r = node_status(net.socket("WS1"), "SERVER1");
        EXPECT_TRUE(r.ok) << std::hex << r.ax << "\n" << net.log("SERVER1");
    }
    for (int fd : junk) ::close(fd);
    std::string log = net.log("SERVER1");
    EXPECT_NE(log.find("too many unproven connections from 127.0.0.2"), std::string::npos) << log;
    EXPECT_LT(lines_of(log), 60u) << "refusals are logged at a bounded rate:\n" << log;
}

// Connections from a peer's own address (a host shared by several nodes, or NAT) that never
// finish a handshake: some silent, some greeting as the peer itself. They cannot lock the real
// peer out, and each loses its slot after the handshake's own deadline, not the peer timeout.
TEST(VelnaLoad, SlowConnectionsAtAPeersAddressCannotLockItOut) {
    lan net;
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    server.node_extra = "peer_timeout_ms = 10000";
    node_options ws;
    ws.peers = {"SERVER1"};
    net.start("SERVER1", server);
    net.start("WS1", ws);
    namespace pw = velna::peer_wire;
    auto soon = [] { return platform::deadline_in(std::chrono::seconds(5)); };
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) {
        int fd = connect_from("127.0.0.1", net.port("SERVER1"));
        ASSERT_GE(fd, 0) << i;
        if (i % 2) {
            pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of("WS1"), pw::proof_mode::identities};
            ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), soon()));
        }
        slow.push_back(fd);
    }
    auto asked = std::chrono::steady_clock::now();
    auto r = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_TRUE(r.ok) << std::hex << r.ax << "\n" << net.log("WS1") << net.log("SERVER1");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));

    // Each slow one is closed by the node well within the peer timeout.
    for (int fd : slow) {
        platform::velna_frame f;
        platform::frame_status s;
        do s = platform::read_frame(fd, f, soon());
        while (s == platform::frame_status::ok);  // a greeting is answered first
        EXPECT_EQ(s, platform::frame_status::closed);
        ::close(fd);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
}

std::size_t open_descriptors(pid_t pid) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) ++n;
    return n;
}

TEST(VelnaLoad, HundredsOfProgramsAreEachAnswered) {
    lan net;
    net.start("WS1", node_options{});
    std::vector<platform::velna_link> links;
    for (int i = 0; i < 300; ++i) links.emplace_back(net.socket("WS1"));
    std::vector<std::uint8_t> field(16, ' ');
    field[15] = 0;
    std::memcpy(field.data(), "WS1", 3);
    platform::velna_wire::registers regs;
    regs.ax = 0x8200;
    std::size_t answered = 0;
    for (auto& link : links) answered += !link.call(regs, field).carry;
    EXPECT_EQ(answered, links.size()) << net.log("WS1");
    pid_t pid = net.pid("WS1");
    std::size_t fds = open_descriptors(pid);
    long rss = resident_kib(pid);
    RecordProperty("descriptors", static_cast<int>(fds));
    RecordProperty("resident_kib", static_cast<int>(rss));
    EXPECT_GE(fds, links.size());
    EXPECT_LT(rss, 256 * 1024) << "300 idle programs cost " << rss << " KiB";
    std::cout << "300 programs: " << fds << " descriptors, " << rss << " KiB resident\n";
}

// A node that is full says so: the program finds VELNA loaded and its call busy.
TEST(VelnaLoad, AFullNodeIsBusyNotAbsent) {
    velna::testing::scratch_dir dir;
    std::string path = dir.path("full.sock");
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    auto answering = std::async(std::launch::async, [&] {
        for (int i = 0; i < 2; ++i) {
            int fd = ::accept(server, nullptr, nullptr);
            platform::velna_wire::install_answer ia;
            ia.int2a_ah = 1;
            ia.vector = 0x6F;
            platform::write_frame(fd, platform::velna_wire::msg_busy, platform::velna_wire::encode(ia),
                                  platform::deadline_in(std::chrono::seconds(5)));
            ::close(fd);
        }
    });
    platform::velna_link link(path);
    EXPECT_EQ(link.int2a_ah(), 1) << "loaded";
    platform::velna_wire::registers regs;
    regs.ax = 0x0300;
    auto r = link.call(regs, {});
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.regs.ax, platform::link_busy_word);
    answering.get();
    ::close(server);
}

}  // namespace
