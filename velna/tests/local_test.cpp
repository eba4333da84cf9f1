// The local socket: who may call, what a bad frame gets, and how a node starts and stops.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_wire.h"
#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/run_as.h"

namespace {

using velna::testing::lan;
using velna::test_util::count_of;
using velna::testing::node_options;
namespace vw = platform::velna_wire;

int connect_unix(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// In a child of another user id: does the node answer, and if not, why? "answers", or the
// link's refusal, or "" when nothing answered at all.
std::string answers_as(uid_t uid, const std::string& socket) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        platform::velna_link link(socket);
        // A program asks several installation checks; the node is asked once.
        bool up = link.int2a_ah() != 0 && link.int2f_bx() != 0;
        std::string said = up ? "answers" : link.refusal();
        (void)!::write(out[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return said;
}

TEST(VelnaLocal, CallerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a caller as another user";
    lan net;
    net.start("WS1", node_options{});
    struct stat st {};
    ASSERT_EQ(::stat(net.socket("WS1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const uid_t nobody = 65534;
    ASSERT_EQ(::chmod(net.dir().root().c_str(), 0755), 0);
    EXPECT_EQ(answers_as(nobody, net.socket("WS1")), "");  // the socket's mode keeps it out
    EXPECT_EQ(net.log("WS1").find("refused"), std::string::npos);
    // Even through a socket opened up to everyone, the daemon checks who calls, and says why.
    ASSERT_EQ(::chmod(net.socket("WS1").c_str(), 0666), 0);
    EXPECT_EQ(answers_as(nobody, net.socket("WS1")),
              "the velnad there refused you: nobody (user id 65534) is not one of node WS1's unix_users");
    const std::string line = "local caller nobody (user id 65534) refused: not one of node.unix_users";
    auto logged = [&] { return net.log("WS1").find(line) != std::string::npos; };
    vn_test::eventually(logged, std::chrono::seconds(5));
    EXPECT_EQ(count_of(net.log("WS1"), line), 1u) << net.log("WS1");
    EXPECT_EQ(answers_as(::geteuid(), net.socket("WS1")), "answers");
}

// node.unix_users names who may call: the accounts listed, and no other, velnad's own included.
TEST(VelnaLocal, UnixUsersNameTheAccountsThatMayCall) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a caller as another user";
    lan net;
    node_options o;
    o.node_extra = "unix_users = [\"nobody\"]";
    net.write_profile("WS1", o);
    // Its own account may not call it, so it is watched through its log.
    velna::test_util::velnad_as node(velna::testing::bin_path("velnad"), net.profile("WS1"), net.dir().path("WS1.log"), {});
    ASSERT_TRUE(node.up()) << node.log();
    ASSERT_EQ(::chmod(net.dir().root().c_str(), 0755), 0);
    struct stat st {};
    ASSERT_EQ(::stat(net.socket("WS1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u) << "another account must be able to connect";
    EXPECT_EQ(answers_as(65534, net.socket("WS1")), "answers");
    EXPECT_NE(answers_as(::geteuid(), net.socket("WS1")).find("root (user id 0) is not one of node WS1's unix_users"),
              std::string::npos);
}

// A relay of another user id in front of the real node, in a folder anyone may write: it
// connected to the node before giving up root, so the node would serve it. A program must
// still not take it for its VELNA.
TEST(VelnaLocal, SocketOfAnotherUserIsNotTakenForTheNode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a relay as another user";
    lan net;
    net.start("WS1", node_options{});
    ASSERT_EQ(::chmod(net.dir().root().c_str(), 0777), 0);
    std::string relay_path = net.dir().path("relay.sock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        int upstream = connect_unix(net.socket("WS1"));
        if (upstream < 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, relay_path.c_str(), sizeof a.sun_path - 1);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0)
            ::_exit(2);
        ::chmod(relay_path.c_str(), 0666);
        (void)!::write(ready[1], "r", 1);
        int client = ::accept(listener, nullptr, nullptr);
        pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        char buf[4096];
        while (::poll(fds, 2, 10000) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0 || ::write(fds[1 - i].fd, buf, static_cast<size_t>(n)) != n) ::_exit(0);
            }
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    platform::velna_link relay(relay_path);
    EXPECT_EQ(relay.int2a_ah(), 0);
    EXPECT_EQ(relay.refusal(), "not taken for a velnad: the folder " + net.dir().root().string() +
                                   " may be written by other users");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A socket is judged by the folder it really lies in: moved into a folder anyone may write,
// it is refused there and through a link from a folder of the user's own.
TEST(VelnaLocal, ASocketWhereOthersMayWriteIsRefusedEvenThroughALink) {
    lan net;
    net.start("WS1", node_options{});
    const std::string open = net.dir().path("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(::rename(net.socket("WS1").c_str(), (open + "/WS1.sock").c_str()), 0);
    ASSERT_EQ(::symlink((open + "/WS1.sock").c_str(), net.dir().path("link.sock").c_str()), 0);
    for (const std::string& path : {open + "/WS1.sock", net.dir().path("link.sock")}) {
        platform::velna_link link(path);
        EXPECT_EQ(link.int2a_ah(), 0) << path;
        EXPECT_EQ(link.refusal(), "not taken for a velnad: the folder " + open + " may be written by other users") << path;
    }
    ASSERT_EQ(::chmod(open.c_str(), 0700), 0);
    EXPECT_NE(platform::velna_link(net.dir().path("link.sock")).int2a_ah(), 0) << "the same socket, trusted";
}

TEST(VelnaLocal, BadFramesAndOtherVersionsAreDropped) {
    lan net;
    net.start("WS1", node_options{});
    auto hello = [](int fd, std::uint16_t version) {
        return platform::write_frame(fd, vw::msg_hello, vw::encode_hello(version),
                                     platform::deadline_in(std::chrono::seconds(5)));
    };
    platform::velna_frame f;
    auto read = [&](int fd) { return platform::read_frame(fd, f, platform::deadline_in(std::chrono::seconds(5))); };

    int fd = connect_unix(net.socket("WS1"));
    ASSERT_TRUE(hello(fd, vw::version + 1));
    ASSERT_EQ(read(fd), platform::frame_status::ok);  // the node says which version it speaks
    std::uint16_t theirs = 0;
    EXPECT_TRUE(vw::decode_hello(f.payload, theirs));
    EXPECT_EQ(theirs, vw::version);
    EXPECT_EQ(read(fd), platform::frame_status::closed);
    ::close(fd);

    // A call to 82h carrying 15 bytes instead of its 16.
    vw::call_request c;
    c.regs.ax = 0x8200;
    c.in.assign(15, ' ');
    fd = connect_unix(net.socket("WS1"));
    ASSERT_TRUE(hello(fd, vw::version));
    ASSERT_EQ(read(fd), platform::frame_status::ok);
    ASSERT_TRUE(platform::write_frame(fd, vw::msg_call, vw::encode(c), platform::deadline_in(std::chrono::seconds(5))));
    EXPECT_EQ(read(fd), platform::frame_status::closed);
    ::close(fd);
    EXPECT_NE(net.log("WS1").find("malformed call"), std::string::npos) << net.log("WS1");
    EXPECT_TRUE(velna::test_util::node_status(net.socket("WS1"), "WS1").ok);
}

TEST(VelnaLocal, StartAndStop) {
    lan net;
    // A stale socket from a killed node is replaced; a live node is never displaced.
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, net.socket("WS1").c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    net.start("WS1", node_options{});
    auto second = velna::testing::run_program(
        {velna::testing::bin_path("velnad"), "--profile", net.profile("WS1")});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another velnad"), std::string::npos) << second.err;
    EXPECT_TRUE(velna::test_util::node_status(net.socket("WS1"), "WS1").ok);

    // A hang-up asks for a reload (systemctl reload), never a stop.
    ::kill(net.pid("WS1"), SIGHUP);
    EXPECT_TRUE(vn_test::eventually([&] { return net.log("WS1").find("SIGHUP") != std::string::npos; },
                                             std::chrono::seconds(5)));
    EXPECT_TRUE(velna::test_util::node_status(net.socket("WS1"), "WS1").ok);

    EXPECT_EQ(net.stop("WS1"), 0);
    EXPECT_FALSE(std::filesystem::exists(net.socket("WS1")));
    EXPECT_EQ(platform::velna_link(net.socket("WS1")).int2a_ah(), 0);
}

TEST(VelnaLocal, PeersThatCrowdInLeaveRoomForPrograms) {
    lan net;
    node_options o;
    o.node_extra = "peer_timeout_ms = 10000";  // each idle connection keeps its slot a while
    net.start("WS1", o);
    // Connections that never greet, more than the node takes from peers.
    std::vector<int> idle;
    for (int i = 0; i < 65; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(net.port("WS1"));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        idle.push_back(fd);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (net.log("WS1").find("too many") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{idle.back(), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    ASSERT_NE(net.log("WS1").find("too many"), std::string::npos) << net.log("WS1");
    EXPECT_TRUE(velna::test_util::node_status(net.socket("WS1"), "WS1").ok) << net.log("WS1");
    for (int fd : idle) ::close(fd);
}

}  // namespace
