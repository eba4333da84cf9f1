// Two nodes on loopback: the peer conversation, its proofs (pinned identities and the shared
// key), and what goes wrong on the way.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "platform/link/velna_frame.h"
#include "velna/peer/peer_wire.h"
#include "velna/peer/sealed_channel.h"
#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"

namespace {

using velna::test_util::connect_tcp;
using velna::test_util::node_status;
using velna::testing::lan;
using velna::testing::node_options;
using velna::testing::proof;

node_options superstation(proof trust = proof::identities) {
    node_options o;
    o.superstation = true;
    o.peers = {"WS1"};
    o.trust = trust;
    return o;
}

node_options workstation(proof trust = proof::identities) {
    node_options o;
    o.peers = {"SERVER1"};
    o.trust = trust;
    return o;
}

// A TCP listener on a free loopback port that stands in for a node; closed at the end.
struct fake_node {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    fake_node() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~fake_node() { ::close(fd); }
    fake_node(const fake_node&) = delete;
    fake_node& operator=(const fake_node&) = delete;
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
};

// Pinned identities, and an older LAN of the shared key alone, which says at start that its
// peers' IDs are not proven.
TEST(VelnaPeers, StatusOfAPeerComesOverTcp) {
    for (proof trust : {proof::identities, proof::shared_key}) {
        lan net;
        net.start("SERVER1", superstation(trust));
        net.start("WS1", workstation(trust));
        auto r = node_status(net.socket("WS1"), "SERVER1");
        ASSERT_TRUE(r.ok) << std::hex << r.ax << net.log("WS1") << net.log("SERVER1");
        EXPECT_EQ(r.block[8] & 0x02, 0x02);
        EXPECT_EQ(std::string(r.block.begin() + 16, r.block.begin() + 31), "SERVER1        ");
        auto self = node_status(net.socket("WS1"), "WS1");
        ASSERT_TRUE(self.ok);
        EXPECT_EQ(self.block[8] & 0x02, 0);
        const std::string warning = "peer SERVER1 is not pinned: its ID is not proven";
        EXPECT_EQ(net.log("WS1").find(warning) != std::string::npos, trust == proof::shared_key) << net.log("WS1");
    }
}

TEST(VelnaPeers, WrongKeyIsRefusedAndNeverLogged) {
    lan net;
    net.dir().write("other.key", "a different LAN, whose key is this text");
    std::filesystem::permissions(net.dir().path("other.key"), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
    node_options ws = workstation(proof::shared_key);
    ws.key_file = "other.key";
    net.start("SERVER1", superstation(proof::shared_key));
    net.start("WS1", ws);
    auto r = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, 0x07FF);  // LOGIN SECURITY FAILURE
    // The answering node sees a proof it cannot check only if the asker goes on; the asker
    // refused the answerer's MAC first. Both sides say so without the key.
    std::string key = net.dir().read("lan.key").substr(0, 64);
    for (const char* id : {"SERVER1", "WS1"}) {
        std::string log = net.log(id);
        EXPECT_EQ(log.find(key), std::string::npos);
        EXPECT_EQ(log.find("a different LAN"), std::string::npos);
    }
    EXPECT_NE(net.log("WS1").find("refused: wrong key (it failed the key proof)"), std::string::npos) << net.log("WS1");
    // The superstation learns it too, with the claimed ID and the address.
    const std::initializer_list<std::string> line = {"peer WS1 at 127.0.0.1:", "refused this node: wrong key"};
    std::string server_log = velna::test_util::text_with([&] { return net.log("SERVER1"); }, line);
    EXPECT_TRUE(velna::test_util::has_line(server_log, line)) << server_log;
}

TEST(VelnaPeers, RecordedProofCannotBeReplayed) {
    lan net;
    net.start("SERVER1", superstation(proof::shared_key));
    velna::lan_key key;
    std::string error;
    ASSERT_TRUE(velna::load_key(net.dir().path("lan.key"), key, error));
    namespace pw = velna::peer_wire;
    pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of("WS1")};
    auto deadline = [] { return platform::deadline_in(std::chrono::seconds(5)); };

    // A genuine conversation, recorded: its hello and its proof.
    int fd = connect_tcp(net.port("SERVER1"));
    ASSERT_GE(fd, 0);
    platform::velna_frame f;
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), deadline()));
    ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
    pw::challenge c;
    ASSERT_EQ(pw::decode(f.payload, c), pw::decoded::ok);
    pw::mac proof = pw::asker_mac(key, h, c.answerer_nonce, c.answerer);
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_proof, pw::encode(proof), deadline()));
    {
        auto channel = velna::sealed_channel::for_asker(fd, key, h, c.answerer_nonce);
        ASSERT_TRUE(channel.send(pw::msg_status, {}, deadline()));
        ASSERT_EQ(channel.receive(f, deadline()), platform::frame_status::ok);
        EXPECT_EQ(f.type, pw::msg_status_answer);
    }
    ::close(fd);

    // Played back: the node's fresh nonce makes the old proof worthless, and it says so.
    fd = connect_tcp(net.port("SERVER1"));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), deadline()));
    ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_proof, pw::encode(proof), deadline()));
    ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
    pw::verdict v;
    ASSERT_EQ(f.type, pw::msg_verdict);
    ASSERT_EQ(pw::decode(f.payload, v), pw::decoded::ok);
    EXPECT_EQ(v.reason, pw::refusal::wrong_key);
    EXPECT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::closed);
    ::close(fd);
    EXPECT_NE(net.log("SERVER1").find("peer WS1 at 127.0.0.1:"), std::string::npos) << net.log("SERVER1");
    EXPECT_NE(net.log("SERVER1").find("refused: wrong key (it failed the key proof)"), std::string::npos)
        << net.log("SERVER1");
}

// After the proof every frame is sealed in order: one changed, played again or left out ends
// the connection.
TEST(VelnaPeers, SealedFramesThatAreChangedReplayedOrDroppedEndTheConnection) {
    lan net;
    net.start("SERVER1", superstation(proof::shared_key));
    velna::lan_key key;
    std::string error;
    ASSERT_TRUE(velna::load_key(net.dir().path("lan.key"), key, error));
    namespace pw = velna::peer_wire;
    auto deadline = [] { return platform::deadline_in(std::chrono::seconds(5)); };

    // The wire bytes of the frames a channel seals, taken from a socket pair.
    auto sealed = [&](velna::sealed_channel& ch, int pair_end, int n) {
        std::vector<std::vector<std::uint8_t>> frames;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(ch.send(pw::msg_status, {}, deadline()));
            platform::velna_frame f;
            EXPECT_EQ(platform::read_frame(pair_end, f, deadline()), platform::frame_status::ok);
            std::vector<std::uint8_t> wire = {0, 0, 0, 0, f.type};
            std::uint32_t len = static_cast<std::uint32_t>(f.payload.size() + 1);
            for (int b = 0; b < 4; ++b) wire[b] = static_cast<std::uint8_t>(len >> (8 * b));
            wire.insert(wire.end(), f.payload.begin(), f.payload.end());
            frames.push_back(wire);
        }
        return frames;
    };
    enum class fault { none, changed, replayed, dropped };
    for (fault what : {fault::none, fault::changed, fault::replayed, fault::dropped}) {
        int fd = connect_tcp(net.port("SERVER1"));
        ASSERT_GE(fd, 0);
        pw::hello h{pw::version, pw::fresh_nonce(), pw::name_of("WS1")};
        platform::velna_frame f;
        ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), deadline()));
        ASSERT_EQ(platform::read_frame(fd, f, deadline()), platform::frame_status::ok);
        pw::challenge c;
        ASSERT_EQ(pw::decode(f.payload, c), pw::decoded::ok);
        ASSERT_TRUE(platform::write_frame(fd, pw::msg_proof,
                                          pw::encode(pw::asker_mac(key, h, c.answerer_nonce, c.answerer)),
                                          deadline()));
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        auto sender = velna::sealed_channel::for_asker(pair[0], key, h, c.answerer_nonce);
        auto receiver = velna::sealed_channel::for_asker(fd, key, h, c.answerer_nonce);
        auto frames = sealed(sender, pair[1], 2);
        std::vector<std::vector<std::uint8_t>> sent;
        switch (what) {
        case fault::none: sent = frames; break;
        case fault::changed: frames[0].back() ^= 1; sent = {frames[0]}; break;
        case fault::replayed: sent = {frames[0], frames[0]}; break;
        case fault::dropped: sent = {frames[1]}; break;
        }
        int answered = 0;
        platform::frame_status last = platform::frame_status::ok;
        for (const auto& wire : sent) {
            ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL), static_cast<ssize_t>(wire.size()));
            last = receiver.receive(f, deadline());
            if (last != platform::frame_status::ok) break;
            EXPECT_EQ(f.type, pw::msg_status_answer);
            ++answered;
        }
        ::close(pair[0]);
        ::close(pair[1]);
        ::close(fd);
        const int expect_answered[] = {2, 0, 1, 0};
        EXPECT_EQ(answered, expect_answered[static_cast<int>(what)]) << static_cast<int>(what);
        if (what != fault::none) {
            EXPECT_EQ(last, platform::frame_status::closed) << static_cast<int>(what);
        }
    }
    EXPECT_NE(net.log("SERVER1").find("frame that does not open"), std::string::npos) << net.log("SERVER1");
}

// A node of the previous protocol: asked, it is reported as 34h; asking, it is dropped.
TEST(VelnaPeers, APeerOfAnotherProtocolVersionIsRefused) {
    namespace pw = velna::peer_wire;
    lan net;
    fake_node old;
    ASSERT_NE(old.port, 0);
    node_options ws;
    ws.tables = "[peers]\nSERVER1 = \"" + old.address() + "\"\n";
    net.start("WS1", ws);
    auto asking = std::async(std::launch::async, [&] { return node_status(net.socket("WS1"), "SERVER1"); });
    int fd = ::accept(old.fd, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    platform::velna_frame f;
    ASSERT_EQ(platform::read_frame(fd, f, platform::deadline_in(std::chrono::seconds(5))), platform::frame_status::ok);
    pw::challenge c{static_cast<std::uint16_t>(pw::version - 1), pw::fresh_nonce(), pw::name_of("SERVER1"), {}};
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_challenge, pw::encode(c), platform::deadline_in(std::chrono::seconds(5))));
    auto r = asking.get();
    ::close(fd);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, 0x34FF);  // THIS FUNCTION REQUIRES A DIALECT NOT SUPPORTED

    net.start("SERVER1", superstation());
    fd = connect_tcp(net.port("SERVER1"));
    ASSERT_GE(fd, 0);
    pw::hello h{static_cast<std::uint16_t>(pw::version - 1), pw::fresh_nonce(), pw::name_of("WS1")};
    ASSERT_TRUE(platform::write_frame(fd, pw::msg_hello, pw::encode(h), platform::deadline_in(std::chrono::seconds(5))));
    ASSERT_EQ(platform::read_frame(fd, f, platform::deadline_in(std::chrono::seconds(5))), platform::frame_status::ok);
    EXPECT_EQ(pw::decode(f.payload, c), pw::decoded::ok) << "it is told the version spoken";
    EXPECT_EQ(platform::read_frame(fd, f, platform::deadline_in(std::chrono::seconds(5))), platform::frame_status::closed);
    ::close(fd);
    EXPECT_NE(net.log("SERVER1").find("peer WS1 at 127.0.0.1:"), std::string::npos) << net.log("SERVER1");
    EXPECT_NE(net.log("SERVER1").find("refused: other protocol version (it speaks protocol version " +
                                      std::to_string(pw::version - 1) + ")"),
              std::string::npos)
        << net.log("SERVER1");
}

TEST(VelnaPeers, PeerThatNeverAnswersTimesOut) {
    lan net;
    // Listens, accepts into its backlog, never says a word.
    fake_node quiet;
    ASSERT_NE(quiet.port, 0);
    node_options ws;
    ws.node_extra = "peer_timeout_ms = 200";
    ws.tables = "[peers]\nSERVER1 = \"" + quiet.address() +
                "\"\nGONE = \"127.0.0.1:" + std::to_string(velna::testing::free_port()) + "\"\n";
    net.start("WS1", ws);
    auto r = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, 0x01FF);  // TIME OUT ON RESPONSE
    auto gone = node_status(net.socket("WS1"), "GONE");
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.ax, 0x01FF);
}

TEST(VelnaPeers, UnknownNodeIsNetworkNameNotFound) {
    lan net;
    net.start("WS1", workstation());
    for (const char* id : {"NOBODY", "", " WS1"}) {
        auto r = node_status(net.socket("WS1"), id);
        EXPECT_FALSE(r.ok) << id;
        EXPECT_EQ(r.ax, 0x3EFF) << id;
    }
}

TEST(VelnaPeers, BadFramesAreDroppedAndTheNodeGoesOn) {
    lan net;
    net.start("SERVER1", superstation());
    // A greeting one byte short of its exact size, in a frame that is itself whole.
    std::vector<std::uint8_t> short_hello = {0x36, 0, 0, 0, 0x11, 'V', 'N', 'P', 'R',
                                             static_cast<std::uint8_t>(velna::peer_wire::version), 0};
    short_hello.resize(4 + 0x36, 0);
    const std::vector<std::uint8_t> cases[] = {
        {0x00, 0x00, 0x10, 0x00, 0x11},  // length past the cap
        {0x00, 0x00, 0x00, 0x00},        // length zero
        short_hello,
    };
    for (const auto& bytes : cases) {
        int fd = connect_tcp(net.port("SERVER1"));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        platform::velna_frame f;
        EXPECT_EQ(platform::read_frame(fd, f, platform::deadline_in(std::chrono::seconds(5))),
                  platform::frame_status::closed) << bytes.size();
        ::close(fd);
    }
    std::string log = net.log("SERVER1");
    EXPECT_NE(log.find("frame of bad length"), std::string::npos) << log;
    EXPECT_NE(log.find("malformed greeting"), std::string::npos) << log;
    // A local frame of the wrong size for its type is dropped the same way.
    net.start("WS1", workstation());
    auto r = node_status(net.socket("WS1"), "SERVER1");
    EXPECT_TRUE(r.ok) << std::hex << r.ax;
}

TEST(VelnaPeers, BadFramesFromTheAnsweringSideAreLogged) {
    lan net;
    fake_node fake;
    ASSERT_NE(fake.port, 0);
    node_options ws;
    ws.tables = "[peers]\nSERVER1 = \"" + fake.address() + "\"\n";
    net.start("WS1", ws);
    const struct {
        std::vector<std::uint8_t> reply;
        const char* logged;
    } cases[] = {
        {{0x00, 0x00, 0x10, 0x00, velna::peer_wire::msg_challenge}, "frame of bad length"},
        {{0x03, 0x00, 0x00, 0x00, velna::peer_wire::msg_challenge, 'V', 'N'}, "malformed challenge"},
    };
    for (const auto& c : cases) {
        auto asking = std::async(std::launch::async, [&] { return node_status(net.socket("WS1"), "SERVER1"); });
        int fd = ::accept(fake.fd, nullptr, nullptr);
        ASSERT_GE(fd, 0);
        ::send(fd, c.reply.data(), c.reply.size(), MSG_NOSIGNAL);
        auto r = asking.get();
        ::close(fd);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.ax, 0x02FF) << c.logged;  // NETWORK(HWDR) ERROR
        std::string log = net.log("WS1");
        EXPECT_NE(log.find("peer SERVER1 at " + fake.address() + ": " +
                           c.logged + ", dropped"),
                  std::string::npos) << log;
    }
}

}  // namespace
