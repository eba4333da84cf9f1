#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "velna/profile.h"
#include "velna/testing/lan.h"

namespace {

using velna::testing::scratch_dir;

constexpr const char* good_node =
    "[node]\nid = \"server1\"\nuser = \"OPERATOR\"\nsuperstation = true\n"
    "socket = \"s.sock\"\nkey_file = \"lan.key\"\nclock = \"s.clock\"\n";

struct refusal {
    const char* what;
    std::string text;
    const char* key;  // the message must name it
};

TEST(VelnaProfile, RefusalsNameTheKey) {
    scratch_dir dir;
    std::filesystem::create_directory(dir.root() / "c");
    std::string node = good_node;
    const refusal cases[] = {
        {"unknown key in [node]", node + "colour = 3\n", "node.colour"},
        {"unknown table", node + "[disks]\nC = \"c\"\n", "disks"},
        {"node ID over 15", "[node]\nid = \"ABCDEFGHIJKLMNOP\"\nuser = \"U\"\n", "node.id"},
        {"node ID with a blank", "[node]\nid = \"A B\"\nuser = \"U\"\n", "node.id"},
        {"user over 8", "[node]\nid = \"A\"\nuser = \"ABCDEFGHI\"\n", "node.user"},
        {"user missing", "[node]\nid = \"A\"\n", "node.user"},
        {"drive of two letters", node + "[shares]\nCC = \"c\"\n", "shares.CC"},
        {"drive that is a digit", node + "[shares]\n1 = \"c\"\n", "shares.1"},
        {"missing directory", node + "[shares]\nD = \"nowhere\"\n", "shares.D"},
        {"edition unknown", node + "edition = \"lite\"\n", "node.edition"},
        {"listen not an address", node + "listen = \"localhost\"\n", "node.listen"},
        {"timeout out of range", node + "peer_timeout_ms = 999999\n", "node.peer_timeout_ms"},
        {"peer address bad", node + "[peers]\nWS1 = \"127.0.0.1:99999\"\n", "peers.WS1"},
        {"mount of a node not among the peers", node + "[mounts]\nLPT1 = \"OTHER\"\n", "mounts.LPT1"},
        {"mount of LPT4", node + "[peers]\nS2 = \"127.0.0.1:1\"\n[mounts]\nLPT4 = \"S2\"\n", "mounts.LPT4"},
        {"printer of unknown kind", node + "[printers]\nLPT1 = \"/dev/lp0\"\n", "printers.LPT1"},
        {"shares at a workstation", "[node]\nid = \"W\"\nuser = \"U\"\n[shares]\nC = \"c\"\n", "shares"},
        {"peers without a key", "[node]\nid = \"W\"\nuser = \"U\"\n[peers]\nS = \"127.0.0.1:1\"\n", "node.key_file"},
        {"not TOML", "[node\n", "line 1"},
        {"unix_users an account that is not there", node + "unix_users = [\"no-such-login-here\"]\n",
         "node.unix_users: no account named no-such-login-here"},
        {"unix_users one name, not a list", node + "unix_users = \"root\"\n", "node.unix_users"},
        {"unix_users empty", node + "unix_users = []\n", "node.unix_users"},
        {"unix_users an account twice", node + "unix_users = [\"root\", \"root\"]\n", "node.unix_users: root given twice"},
    };
    for (const auto& c : cases) {
        dir.write("p.toml", c.text);
        velna::profile p;
        std::string error;
        EXPECT_FALSE(velna::load_profile(dir.path("p.toml"), p, error)) << c.what;
        EXPECT_NE(error.find(c.key), std::string::npos) << c.what << ": " << error;
    }
}

TEST(VelnaProfile, AcceptedProfileIsNormalised) {
    scratch_dir dir;
    std::filesystem::create_directory(dir.root() / "a");
    std::filesystem::create_directory(dir.root() / "c");
    dir.write("p.toml", std::string(good_node) +
                            "peer_timeout_ms = 500\nspool_dir = \"spool\"\n[shares]\nc = \"c\"\nA = \"a\"\n"
                            "[printers]\nLPT1 = \"file:lpt1.out\"\nLPT2 = \"cups:lab\"\n"
                            "[peers]\nws1 = \"127.0.0.1:7102\"\n[mounts]\nlpt2 = \"ws1:LPT3\"\n");
    velna::profile p;
    std::string error;
    ASSERT_TRUE(velna::load_profile(dir.path("p.toml"), p, error)) << error;
    EXPECT_EQ(p.node_id, "SERVER1");
    EXPECT_EQ(p.socket, dir.path("s.sock"));
    EXPECT_EQ(p.clock, dir.path("s.clock"));
    EXPECT_EQ(p.peer_timeout_ms, 500);
    EXPECT_EQ(p.spool_dir, dir.path("spool"));
    EXPECT_EQ(p.printers[1], "file:" + dir.path("lpt1.out")) << "printer files are profile paths";
    EXPECT_EQ(p.printers[2], "cups:lab");
    EXPECT_EQ(velna::share_mask(p), 0x0005);  // A: and C:
    ASSERT_EQ(p.mounts.count(2), 1u);
    EXPECT_EQ(p.mounts[2].node, "WS1");
    EXPECT_EQ(p.mounts[2].remote_lpt, 3);
    EXPECT_EQ(p.unix_users, std::vector<uid_t>{::geteuid()}) << "by default velnad's own account";

    dir.write("p.toml", std::string("[node]\nid = \"W\"\nuser = \"U\"\nunix_users = [\"root\", \"nobody\"]\n"));
    ASSERT_TRUE(velna::load_profile(dir.path("p.toml"), p, error)) << error;
    EXPECT_EQ(p.unix_users, (std::vector<uid_t>{0, 65534}));
    EXPECT_EQ(p.socket, "") << "no node.socket: the shared rule decides when the node starts";
}

TEST(VelnaProfile, RefusedProfileStartsNoDaemon) {
    scratch_dir dir;
    dir.write("p.toml", "[node]\nid = \"A\"\nuser = \"TOOLONGNAME\"\nsocket = \"s.sock\"\n");
    auto r = velna::testing::run_program({velna::testing::bin_path("velnad"), "--profile", dir.path("p.toml")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("node.user"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("s.sock")));
}

TEST(VelnaKey, NewKeyIsPrivateAndNeverOverwritten) {
    scratch_dir dir;
    auto velnad = velna::testing::bin_path("velnad");
    ASSERT_EQ(velna::testing::run_program({velnad, "--new-key", dir.path("k")}).status, 0);
    auto perms = std::filesystem::status(dir.path("k")).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string key = dir.read("k");
    EXPECT_EQ(key.size(), 65u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef\n"), std::string::npos);

    auto again = velna::testing::run_program({velnad, "--new-key", dir.path("k")});
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(dir.read("k"), key);
    EXPECT_EQ(again.err.find(key.substr(0, 16)), std::string::npos);
}

}  // namespace
