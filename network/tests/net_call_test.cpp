// The call interface against real nodes on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include "network/net.h"
#include "platform/dos/clock.h"
#include "velna/testing/lan.h"

namespace {

using velna::testing::lan;
using velna::testing::node_options;

// No search is made here: the state starts on 6Fh, where these nodes have their handler, so the
// wrappers can be called at once.
network::net_state state_at(const std::string& socket) {
    return network::net_state{platform::velna_link(socket), network::unbound_vector};
}

// The AAh filling makes untouched bytes differ from written zeros. The default of 509 is the
// smallest buffer net_node_status accepts, and size must be at least 16 for the field itself.
std::vector<std::uint8_t> node_field(const std::string& id, std::size_t size = 509) {
    std::vector<std::uint8_t> buf(size, 0xAA);
    for (std::size_t i = 0; i < 15; ++i) buf[i] = i < id.size() ? static_cast<std::uint8_t>(id[i]) : ' ';
    buf[15] = 0;
    return buf;
}

// SERVER1 shares A: and C: and prints; WS1 mounts ports at SERVER1 and SERVER2.
struct NetCalls : ::testing::Test {
    lan net;
    void SetUp() override {
        std::filesystem::create_directories(net.dir().root() / "a");
        std::filesystem::create_directories(net.dir().root() / "c");
        node_options s;
        s.superstation = true;
        s.peers = {"WS1"};
        s.tables = "[shares]\nA = \"a\"\nC = \"c\"\n[printers]\nLPT2 = \"file:lpt2.out\"\n";
        net.start("SERVER1", s);
        node_options w;
        w.user = "alice";
        w.peers = {"SERVER1", "SERVER2"};
        // A mount that names no port means LPT1 at that node, and node names are upper-cased: LPT3
        // is expected further down as \\SERVER1\LPT1. SERVER2 needs no running node to be listed.
        w.tables = "[mounts]\nLPT1 = \"SERVER1:LPT2\"\nLPT2 = \"SERVER2\"\nLPT3 = \"server1\"\n";
        net.start("WS1", w);
    }
};

TEST_F(NetCalls, LocateFindsTheHandler) {
    auto net_ws = state_at(net.socket("WS1"));
    std::uint8_t edition = 0;
    // A good locate gives three results: the word as return value, the edition byte through the
    // reference, and the vector in the state.
    EXPECT_EQ(network::net_locate(net_ws, edition), 0x0100);
    EXPECT_EQ(edition, 'F');
    EXPECT_EQ(net_ws.vector, 0x6F);
}

TEST(NetLocate, NotLoadedAndRedirectorOnly) {
    velna::testing::scratch_dir dir;
    auto none = state_at(dir.path("nobody.sock"));
    // A value no check expects from a node: a locate that fails has to leave it alone.
    std::uint8_t edition = 7;
    EXPECT_EQ(network::net_locate(none, edition), 0);
    EXPECT_EQ(edition, 7);
    // Without a handler net_user_name returns before it writes, so the old text has to survive,
    // closing 0 included.
    std::array<char, 9> name = {'K', 'E', 'P', 'T', 0};
    network::net_user_name(none, name);
    EXPECT_STREQ(name.data(), "KEPT");

    lan net;
    node_options o;
    o.node_extra = "edition = \"redirector\"";
    net.start("WS1", o);
    auto rdr = state_at(net.socket("WS1"));
    // The edition is checked before the vectors are searched, which is why this is -1 and not a
    // locate word.
    EXPECT_EQ(network::net_locate(rdr, edition), -1);
    // The handler is there all the same.
    EXPECT_EQ(network::net_find_handler(rdr.link), 0x6F);
}

// The search covers 31 vectors, 61h to 7Fh. If each one asked a mute socket anew, the waits would
// add up, so the link may connect once at most.
TEST(NetLocate, SocketWhereNothingAnswersIsNotLoadedAndAskedOnce) {
    velna::testing::scratch_dir dir;
    // Takes connections into its backlog and never says a word.
    int quiet = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The structure starts zeroed and the copy leaves out its last byte, so the path ends in 0
    // even if it is cut.
    std::strncpy(a.sun_path, dir.path("quiet.sock").c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(quiet, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // 64 places hold a connection for each of the 31 vectors, so a link that asks every time would
    // be counted in full and not be stopped by a full queue.
    ASSERT_EQ(::listen(quiet, 64), 0);
    // The scan gets its own thread so that the test can measure a time limit instead of hanging
    // with it.
    auto scan = std::async(std::launch::async, [&] {
        auto net = state_at(dir.path("quiet.sock"));
        return network::net_find_handler(net.link);
    });
    bool finished = scan.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    ::shutdown(quiet, SHUT_RDWR);  // lets a scan that is still waiting run out quickly
    EXPECT_TRUE(finished);
    // get waits for the thread to end, so the shutdown has to come before it.
    EXPECT_EQ(scan.get(), 0);
    int asked = 0;
    ::fcntl(quiet, F_SETFL, O_NONBLOCK);
    // Nothing was accepted during the scan, so the connections made are still queued and can be
    // counted now. The socket no longer blocks, and accept returns -1 once the queue is empty.
    for (int fd; (fd = ::accept(quiet, nullptr, nullptr)) >= 0; ++asked) ::close(fd);
    EXPECT_LE(asked, 1);
    ::close(quiet);
}

TEST_F(NetCalls, UserNameAndBlock) {
    auto ws = state_at(net.socket("WS1"));
    std::array<char, 9> name{};
    network::net_user_name(ws, name);
    EXPECT_STREQ(name.data(), "alice");
    // Eleven bytes just reach the end of the user name at 3 to 10. The name keeps its blanks here,
    // while net_user_name drops them.
    std::array<std::uint8_t, 11> block{};
    const std::array<std::uint8_t, 1> req{0};
    EXPECT_EQ(network::net_get_block(ws, req, block), 0);
    EXPECT_EQ(std::string(block.begin() + 3, block.end()), "alice   ");
}

TEST_F(NetCalls, StatusOfSelfAndOfAPeer) {
    auto ws = state_at(net.socket("WS1"));
    auto buf = node_field("SERVER1");
    ASSERT_EQ(network::net_node_status(ws, buf), 0);
    // Byte 8 holds the flags, and 02h is the superstation bit that VNDATE asks for; WS1 must show
    // it clear below.
    EXPECT_EQ(buf[8] & 0x02, 0x02);
    EXPECT_EQ(buf[50] | (buf[51] << 8), 0x0005);  // bit 0 A:, bit 2 C:

    // The clock bytes are SERVER1's own clock.
    net.dir().write("SERVER1.clock", "-86400\n");
    // The first reply has overwritten the field, so the request is built anew.
    buf = node_field("SERVER1");
    ASSERT_EQ(network::net_node_status(ws, buf), 0);
    platform::dos_clock server_clock(net.clock("SERVER1"));
    platform::dos_date d = server_clock.date();
    EXPECT_EQ(buf[0x1FA], d.day);
    EXPECT_EQ(buf[0x1FB], d.month);
    EXPECT_EQ(buf[0x1FC], d.year - 1980);

    auto self = node_field("WS1");
    ASSERT_EQ(network::net_node_status(ws, self), 0);
    EXPECT_EQ(self[8] & 0x02, 0);
    EXPECT_EQ(self[50] | (self[51] << 8), 0);
}

TEST_F(NetCalls, StatusFailures) {
    auto ws = state_at(net.socket("WS1"));
    auto buf = node_field("NOBODY");
    EXPECT_EQ(network::net_node_status(ws, buf), 0x3EFF);  // NETWORK NAME NOT FOUND
    buf = node_field("SERVER2");                           // in [peers], never started
    EXPECT_EQ(network::net_node_status(ws, buf), 0x01FF);  // TIME OUT ON RESPONSE
    // Too short for a status block, so it is refused before any call is made.
    auto small = node_field("SERVER1", 100);
    EXPECT_EQ(network::net_node_status(ws, small), 0x16FF);
    EXPECT_EQ(small[99], 0xAA);  // nothing written past the caller's buffer
}

TEST_F(NetCalls, MountListsAndRedirections) {
    auto ws = state_at(net.socket("WS1"));
    std::array<network::node_entry, 100> nodes{};
    ASSERT_EQ(network::net_list_nodes(ws, nodes), 2);
    EXPECT_EQ(std::string(nodes[0].begin(), nodes[0].begin() + 15), "SERVER1        ");
    EXPECT_EQ(nodes[0][15], 1);
    EXPECT_EQ(std::string(nodes[1].begin(), nodes[1].begin() + 15), "SERVER2        ");
    // One entry of room gives a count of 1 although a second node exists: a full array is no
    // failure.
    EXPECT_EQ(network::net_list_nodes(ws, std::span(nodes).first(1)), 1);  // a full array stops

    std::array<std::uint8_t, 200> pairs{};
    // LPT2 is mounted at SERVER2 and so does not count here. A pair is two digits as characters,
    // the local port and then the port at the node.
    ASSERT_EQ(network::net_list_devices(ws, nodes[0], pairs), 2);
    EXPECT_EQ(std::string(pairs.begin(), pairs.begin() + 4), "1231");  // LPT1 at LPT2, LPT3 at LPT1
    // Two bytes have room for one pair, and the count is returned without asking for the next.
    EXPECT_EQ(network::net_list_devices(ws, nodes[0], std::span(pairs).first(2)), 1);
    network::node_entry stranger{};
    std::memcpy(stranger.data(), "NOBODY         ", 15);
    // A node without mounts gets the end word on the first call, which is a count of 0 and not -1.
    EXPECT_EQ(network::net_list_devices(ws, stranger, pairs), 0);

    const char* expect[] = {"\\\\SERVER1\\LPT2", "\\\\SERVER2\\LPT1", "\\\\SERVER1\\LPT1"};
    for (std::uint16_t i = 0; i < 3; ++i) {
        auto e = ws.link.redirection(i);
        ASSERT_FALSE(e.carry);
        EXPECT_EQ(e.device_type, 3);
        EXPECT_STREQ(e.local.data(), ("LPT" + std::to_string(i + 1)).c_str());
        EXPECT_STREQ(e.network.data(), expect[i]);
    }
    // Index 3 is one past the three mounts, and the end shows as carry with an error code.
    auto end = ws.link.redirection(3);
    EXPECT_TRUE(end.carry);
    EXPECT_EQ(end.error, 18);
}

TEST_F(NetCalls, SpoolRequestGoesToTheSuperstationOfItsPort) {
    auto ws = state_at(net.socket("WS1"));
    // The block starts as zeros, so the port number in byte 15 is 0 until it is set below.
    std::vector<std::uint8_t> block(100, 0);
    block[0] = 2;   // terminate
    block[16] = 10;  // ten text bytes
    EXPECT_EQ(network::net_request(ws, block), 0x16FF) << "LPT0";  // INVALID PARAMETER
    // Port 1 is LPT1, which WS1 mounts at SERVER1.
    block[15] = 1;
    // SERVER1 prints but keeps no spool directory: SPOOL CNTRL FILE FAILURE, from there.
    EXPECT_EQ(network::net_request(ws, block), 0x22FF) << "LPT1 at SERVER1";
    // Bytes 16 and 17 are the text length, low byte first: FFh and 7Fh make 32767, far more than
    // the 100 bytes here, and net_request refuses before it copies.
    block[16] = 0xFF;
    block[17] = 0x7F;  // a length the buffer cannot hold
    EXPECT_EQ(network::net_request(ws, block), 0x16FF);
}

}  // namespace
