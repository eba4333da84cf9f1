// Real nodes that pin each other's identities: they talk TLS; an impostor, a stranger, a wrong
// pin and a pin on one side only are refused, each with one log line at the refusing node that
// names the claimed ID, the address and the reason, and the asker hears why.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <thread>

#include "platform/link/velna_frame.h"
#include "velna/peer/identity.h"
#include "velna/peer/peer_wire.h"
#include "velna/peer/tls_channel.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"
#include "tests/support/eventually.h"

namespace {

using velna::test_util::connect_tcp;
using velna::test_util::has_line;
using velna::test_util::node_status;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::proof;
using velna::testing::run_program;
namespace pw = velna::peer_wire;

// The node's log once a line holds every part (or after a bounded wait).
std::string log_with(lan& net, const std::string& id, std::initializer_list<std::string> parts) {
    return velna::test_util::text_with([&] { return net.log(id); }, parts);
}

velna::testing::run_result velna_tool(lan& net, const std::string& node, std::vector<std::string> args) {
    args.insert(args.begin(), velna::testing::bin_path("velna"));
    return run_program(args, {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)},
                              {"VN_LPT1", "file:" + net.dir().path(node + "-local.out")}});
}

TEST(VelnaIdentities, PinnedNodesAnswerStatusAndPrintAcrossTls) {
    lan net;
    node_options server, ws;
    velna::testing::printing_pair(server, ws);
    server.key_file = "";  // every peer pinned: no shared key at all
    ws.user = "ALICE";
    ws.key_file = "";
    net.start("SERVER1", server);
    net.start("WS1", ws);

    auto r = node_status(net.socket("WS1"), "SERVER1");
    ASSERT_TRUE(r.ok) << std::hex << r.ax << net.log("WS1") << net.log("SERVER1");
    EXPECT_EQ(std::string(r.block.begin() + 16, r.block.begin() + 31), "SERVER1        ");

    net.dir().write("report.txt", "QUARTERLY REPORT\r\n");
    auto printed = velna_tool(net, "WS1", {"print", net.dir().path("report.txt"), "LPT1"});
    ASSERT_EQ(printed.status, 0) << printed.err << net.log("WS1");
    EXPECT_TRUE(vn_test::eventually([&] { return net.dir().read("lpt1.out").find("QUARTERLY REPORT") != std::string::npos; }))
        << net.log("SERVER1");

    auto status = velna_tool(net, "WS1", {"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_TRUE(has_line(status.out, {"IDENTITY " + net.identity("WS1")})) << status.out;
    EXPECT_TRUE(has_line(status.out, {"PEER     SERVER1 " + net.address("SERVER1") + ", pinned, answered in", " ms"}))
        << status.out;
    EXPECT_EQ(net.log("WS1").find("not pinned"), std::string::npos) << net.log("WS1");
}

TEST(VelnaIdentities, RefusalsNameTheClaimedIdTheAddressAndTheReason) {
    lan net;
    node_options server;
    server.superstation = true;
    server.peers = {"WS1", "WS2", "WS3"};
    net.start("SERVER1", server);
    const struct {
        const char* what;
        std::string id;
        node_options asker;
        std::uint16_t word;
        std::string server_says;  // after "peer ID at 127.0.0.1:"
        std::string asker_says;
    } cases[] = {
        {"another key claiming WS2", "WS2", [] {
             node_options o;
             o.peers = {"SERVER1"};
             o.identity_of = "EVIL";
             return o;
         }(), 0x07FF, "refused: wrong identity (its key gives " + net.identity("EVIL"), "refused the link: wrong identity"},
        {"a node missing from [peers]", "EVIL", [] {
             node_options o;
             o.peers = {"SERVER1"};
             o.tables = "[mounts]\nLPT1 = \"SERVER1\"\n";
             return o;
         }(), 0x3EFF, "refused: not listed", "refused the link: not listed"},
        {"a wrong pin of the answerer", "WS1", [&] {
             node_options o;
             o.tables = "[peers]\nSERVER1 = { address = \"" + net.address("SERVER1") + "\", identity = \"" +
                        net.identity("OTHER") + "\" }\n";
             return o;
         }(), 0x07FF, "refused this node: wrong identity", "refused: wrong identity (its key gives " + net.identity("SERVER1")},
        {"a pin on one side only", "WS3", [] {
             node_options o;
             o.peers = {"SERVER1"};
             o.trust = proof::shared_key;
             return o;
         }(), 0x07FF, "refused: pinned on one side only", "refused the link: pinned on one side only"},
    };
    for (const auto& c : cases) {
        net.start(c.id, c.asker);
        auto r = node_status(net.socket(c.id), "SERVER1");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.ax, c.word) << c.what << std::hex << " " << r.ax;
        std::string server_log = log_with(net, "SERVER1", {"peer " + c.id + " at 127.0.0.1:", c.server_says});
        EXPECT_TRUE(has_line(server_log, {"peer " + c.id + " at 127.0.0.1:", c.server_says})) << c.what << "\n" << server_log;
        EXPECT_TRUE(has_line(net.log(c.id), {"peer SERVER1 at " + net.address("SERVER1"), c.asker_says}))
            << c.what << "\n" << net.log(c.id);
        // The operator sees the reason, not a time-out.
        auto status = velna_tool(net, c.id, {"status"});
        EXPECT_TRUE(has_line(status.out, {"PEER     SERVER1 ", "no answer:", c.asker_says})) << c.what << "\n" << status.out;
        net.stop(c.id);
    }
    // Where the stranger's programs print, its tools say why nothing happens.
    net.start("EVIL", cases[1].asker);
    auto queue = velna_tool(net, "EVIL", {"queue"});
    EXPECT_EQ(queue.status, 1);
    EXPECT_NE(queue.err.find("NETWORK NAME NOT FOUND (3Eh): SERVER1: refused the link: not listed"), std::string::npos)
        << queue.err;
    net.dir().write("memo.txt", "MEMO\r\n");
    auto print = velna_tool(net, "EVIL", {"print", net.dir().path("memo.txt")});
    EXPECT_EQ(print.status, 1);
    EXPECT_TRUE(has_line(print.err, {"SERVER1", "refused the link: not listed"})) << print.err;
}

// Silence at the start, or in the middle of the TLS handshake: refused when the peer timeout ends.
TEST(VelnaIdentities, AHandshakeNotFinishedInTimeIsRefused) {
    lan net;
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    server.node_extra = "peer_timeout_ms = 200";
    net.start("SERVER1", server);
    auto deadline = [] { return platform::deadline_in(std::chrono::seconds(5)); };
    for (bool greets : {false, true}) {
        int fd = connect_tcp(net.port("SERVER1"));
        ASSERT_GE(fd, 0);
        platform::velna_frame f;
        if (greets) {
            pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of("WS1"), pw::proof_mode::identities};
            ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), deadline()));
            ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
            EXPECT_EQ(f.type, pw::msg_identities);
        } else {
            ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
            pw::verdict v;
            ASSERT_EQ(f.type, pw::msg_verdict);
            ASSERT_EQ(pw::decode(f.payload, v), pw::decoded::ok);
            EXPECT_EQ(v.reason, pw::refusal::no_proof_in_time);
        }
        EXPECT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::closed);
        ::close(fd);
        std::string who = greets ? "peer WS1 at 127.0.0.1:" : "peer at 127.0.0.1:";
        std::string log = log_with(net, "SERVER1", {who, "refused: no proof in time"});
        EXPECT_TRUE(has_line(log, {who, "refused: no proof in time"})) << log;
    }
}

// A key anyone can make shows itself inside TLS before the node has checked it against the
// pin: until then a frame is no larger than a handshake's, and a longer one is refused once its
// length is read, never taken in whole.
TEST(VelnaIdentities, ALargeFrameFromAKeyNotYetCheckedIsRefusedUnread) {
    lan net;
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    net.start("SERVER1", server);
    net.identity("EVIL");
    std::string error;
    auto evil = velna::node_identity::load(net.identity_file("EVIL"), error);
    ASSERT_TRUE(evil) << error;
    auto deadline = [] { return platform::deadline_in(std::chrono::seconds(5)); };
    int fd = connect_tcp(net.port("SERVER1"));
    ASSERT_GE(fd, 0);
    pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of("WS1"), pw::proof_mode::identities};
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), deadline()));
    platform::velna_frame f;
    ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
    ASSERT_EQ(f.type, pw::msg_identities);
    velna::tls_channel::failure fault;
    auto tls = velna::tls_channel::open(fd, velna::tls_channel::role::asker, *evil, deadline(), fault);
    ASSERT_TRUE(tls) << fault.why;
    // Where the asker's verdict belongs, 256 KiB; the node may stop reading at any point of it.
    tls->send(pw::msg_verdict, std::vector<std::uint8_t>(256 * 1024), deadline());
    EXPECT_NE(tls->receive(f, deadline()), platform::frame_status::ok);
    tls.reset();
    ::close(fd);
    std::string log = log_with(net, "SERVER1", {"peer WS1 at 127.0.0.1:", "frame of bad length, dropped"});
    EXPECT_TRUE(has_line(log, {"peer WS1 at 127.0.0.1:", "frame of bad length, dropped"})) << log;
    EXPECT_TRUE(node_status(net.socket("SERVER1"), "SERVER1").ok) << "the node goes on";
}

// A stranger is told it is not listed, and its claimed name reaches the log only in printable
// characters, so it cannot forge lines of its own there.
TEST(VelnaIdentities, AStrangersNameIsLoggedOnlyInPrintableCharacters) {
    lan net;
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    net.start("SERVER1", server);
    int fd = connect_tcp(net.port("SERVER1"));
    ASSERT_GE(fd, 0);
    auto deadline = [] { return platform::deadline_in(std::chrono::seconds(5)); };
    pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of("EV\nup: IL"), pw::proof_mode::identities};
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), deadline()));
    platform::velna_frame f;
    ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
    pw::verdict v;
    ASSERT_EQ(f.type, pw::msg_verdict);
    ASSERT_EQ(pw::decode(f.payload, v), pw::decoded::ok);
    EXPECT_EQ(v.reason, pw::refusal::not_listed);
    ::close(fd);
    std::string log = log_with(net, "SERVER1", {"peer EV?up:?IL at 127.0.0.1:", "refused: not listed"});
    EXPECT_TRUE(has_line(log, {"peer EV?up:?IL at 127.0.0.1:", "refused: not listed"})) << log;
    EXPECT_EQ(log.find("\nup: IL"), std::string::npos) << log;
}

bool have_ipv6_loopback() {
    int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

TEST(VelnaIdentities, PeersAtIpv6LoopbackTalk) {
    if (!have_ipv6_loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
    lan net;
    net.set_host("SERVER1", "[::1]");
    net.set_host("WS1", "[::1]");
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    node_options ws;
    ws.peers = {"SERVER1"};
    net.start("SERVER1", server);
    net.start("WS1", ws);
    auto r = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_TRUE(r.ok) << std::hex << r.ax << net.log("WS1") << net.log("SERVER1");
    // The other way, so the answer crossed ::1 in both directions.
    auto back = node_status(net.socket("SERVER1"), "WS1");
    EXPECT_TRUE(back.ok) << std::hex << back.ax << net.log("SERVER1");
}

TEST(VelnaIdentities, HostNamesAreResolvedWhenConnecting) {
    lan net;
    net.set_host("SERVER1", "localhost");
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    node_options ws;
    ws.peers = {"SERVER1"};
    ws.node_extra = "peer_timeout_ms = 500";
    ws.tables = "GHOST = \"ghost.invalid:7999\"\n";  // more of [peers]
    net.start("SERVER1", server);
    net.start("WS1", ws);
    auto r = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_TRUE(r.ok) << std::hex << r.ax << net.log("WS1") << net.log("SERVER1");
    auto ghost = node_status(net.socket("WS1"), "GHOST");
    EXPECT_FALSE(ghost.ok);
    EXPECT_EQ(ghost.ax, 0x01FF);  // TIME OUT ON RESPONSE: no way to it
    EXPECT_TRUE(has_line(net.log("WS1"), {"peer GHOST at ghost.invalid:7999: cannot resolve ghost.invalid"}))
        << net.log("WS1");
}

}  // namespace
