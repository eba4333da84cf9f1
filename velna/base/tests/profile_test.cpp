#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "velna/base/identity_text.h"
#include "velna/base/profile.h"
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
    const std::string pin = velna::identity_text(velna::identity_digest{1, 2, 3});
    std::string typo = pin;
    typo[3] = typo[3] == 'A' ? 'B' : 'A';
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
        {"idle time past the answering side's", node + "peer_idle_ms = 120000\n",
         "node.peer_idle_ms"},
        {"dead time below the probes' second", node + "peer_dead_after_s = 1\n",
         "node.peer_dead_after_s: must be a number of seconds"},
        {"dead time not a number", node + "peer_dead_after_s = \"30\"\n", "node.peer_dead_after_s"},
        {"peer address bad", node + "[peers]\nWS1 = \"127.0.0.1:99999\"\n", "peers.WS1"},
        {"mount of a node not among the peers", node + "[mounts]\nLPT1 = \"OTHER\"\n", "mounts.LPT1"},
        {"mount of LPT4", node + "[peers]\nS2 = \"127.0.0.1:1\"\n[mounts]\nLPT4 = \"S2\"\n", "mounts.LPT4"},
        {"printer of unknown kind", node + "[printers]\nLPT1 = \"/dev/lp0\"\n", "printers.LPT1"},
        {"shares at a workstation", "[node]\nid = \"W\"\nuser = \"U\"\n[shares]\nC = \"c\"\n", "shares"},
        {"peers without a key", "[node]\nid = \"W\"\nuser = \"U\"\n[peers]\nS = \"127.0.0.1:1\"\n", "node.key_file"},
        {"pinned peer without an identity", "[node]\nid = \"W\"\nuser = \"U\"\nkey_file = \"k\"\n[peers]\nS = { address = \"127.0.0.1:1\", identity = \"" + pin + "\" }\n", "node.identity_file"},
        {"mistyped pin", node + "[peers]\nWS1 = { address = \"127.0.0.1:1\", identity = \"" + typo + "\" }\n", "peers.WS1.identity: the check characters do not match"},
        {"pin of the wrong length", node + "[peers]\nWS1 = { address = \"127.0.0.1:1\", identity = \"ABC\" }\n", "peers.WS1.identity: not an identity"},
        {"peer entry without address", node + "[peers]\nWS1 = { identity = \"" + pin + "\" }\n", "peers.WS1.address: missing"},
        {"peer entry with a bad address", node + "[peers]\nWS1 = { address = \"[::1]\" }\n", "peers.WS1.address"},
        {"peer entry with an unknown key", node + "[peers]\nWS1 = { address = \"127.0.0.1:1\", key = 1 }\n", "peers.WS1.key"},
        {"peer entry of a number", node + "[peers]\nWS1 = 7\n", "peers.WS1"},
        {"IPv6 without brackets", node + "[peers]\nWS1 = \"::1:7101\"\n", "peers.WS1"},
        {"mistyped IPv4", node + "[peers]\nWS1 = \"127.0.0.256:7101\"\n", "peers.WS1"},
        {"host name with a blank", node + "listen = \"my host:7101\"\n", "node.listen"},
        {"not TOML", "[node\n", "line 1"},
        {"unix_users an account that is not there", node + "unix_users = [\"no-such-login-here\"]\n",
         "node.unix_users: no account named no-such-login-here"},
        {"unix_users one name, not a list", node + "unix_users = \"root\"\n", "node.unix_users"},
        {"unix_users empty", node + "unix_users = []\n", "node.unix_users"},
        {"unix_users an account twice", node + "unix_users = [\"root\", \"root\"]\n", "node.unix_users: root given twice"},
        {"security file empty", node + "security_file = \"\"\n", "node.security_file"},
        {"security check too often", node + "security_check_ms = 1\n", "node.security_check_ms"},
        {"security file at a workstation", "[node]\nid = \"W\"\nuser = \"U\"\nsecurity_file = \"s.dat\"\n", "node.security_file"},
        {"login at a node not among the peers", node + "[logins]\nS2 = \"s2.pw\"\n", "logins.S2"},
        {"login of a number", node + "[logins]\nS2 = 1\n", "logins.S2"},
        {"drive of two letters", node + "[drives]\nFF = { node = \"S2\", share = \"C\", path = \"f\" }\n", "drives.FF"},
        {"drive that is a path", node + "[drives]\nF = \"f\"\n", "drives.F"},
        {"drive without a share", node + "[peers]\nS2 = \"127.0.0.1:1\"\n[drives]\nF = { node = \"S2\", path = \"f\" }\n", "drives.F.share: missing"},
        {"drive share of two letters", node + "[drives]\nF = { node = \"S2\", share = \"CD\", path = \"f\" }\n", "drives.F.share"},
        {"drive with an unknown key", node + "[drives]\nF = { node = \"S2\", letter = \"C\" }\n", "drives.F.letter"},
        {"drive at a node not among the peers", node + "[drives]\nF = { node = \"S2\", share = \"C\", path = \"f\" }\n", "drives.F.node"},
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
                            "peer_timeout_ms = 500\npeer_idle_ms = 1000\npeer_dead_after_s = 12\n"
                            "spool_dir = \"spool\"\n[shares]\nc = \"c\"\nA = \"a\"\n"
                            "[printers]\nLPT1 = \"file:lpt1.out\"\nLPT2 = \"cups:lab\"\n"
                            "[peers]\nws1 = \"127.0.0.1:7102\"\n[mounts]\nlpt2 = \"ws1:LPT3\"\n");
    velna::profile p;
    std::string error;
    ASSERT_TRUE(velna::load_profile(dir.path("p.toml"), p, error)) << error;
    EXPECT_EQ(p.node_id, "SERVER1");
    EXPECT_EQ(p.socket, dir.path("s.sock"));
    EXPECT_EQ(p.clock, dir.path("s.clock"));
    EXPECT_EQ(p.peer_timeout_ms, 500);
    EXPECT_EQ(p.peer_idle_ms, 1000);
    EXPECT_EQ(p.peer_dead_after_s, 12);
    EXPECT_EQ(p.spool_dir, dir.path("spool"));
    EXPECT_EQ(p.printers[1], "file:" + dir.path("lpt1.out")) << "printer files are profile paths";
    EXPECT_EQ(p.printers[2], "cups:lab");
    EXPECT_EQ(velna::share_mask(p), 0x0005);  // A: and C:
    ASSERT_EQ(p.mounts.count(2), 1u);
    EXPECT_EQ(p.mounts[2].node, "WS1");
    EXPECT_EQ(p.mounts[2].remote_lpt, 3);
    EXPECT_EQ(p.peers["WS1"].address, "127.0.0.1:7102");
    EXPECT_FALSE(velna::pinned(p.peers["WS1"]));
    EXPECT_EQ(p.unix_users, std::vector<uid_t>{::geteuid()}) << "by default velnad's own account";
    EXPECT_EQ(p.security_file, "");

    dir.write("p.toml", std::string(good_node) + "security_file = \"secu.dat\"\n[peers]\nS2 = \"127.0.0.1:1\"\n"
                            "[logins]\ns2 = \"clerk.pw\"\n[drives]\nf = { node = \"s2\", share = \"c\", path = \"mnt\" }\n");
    ASSERT_TRUE(velna::load_profile(dir.path("p.toml"), p, error)) << error;
    EXPECT_EQ(p.security_file, dir.path("secu.dat"));
    EXPECT_EQ(p.logins["S2"], dir.path("clerk.pw"));
    ASSERT_EQ(p.drives.count('F'), 1u);
    EXPECT_EQ(p.drives['F'].node, "S2");
    EXPECT_EQ(p.drives['F'].share, 'C');
    EXPECT_EQ(p.drives['F'].path, dir.path("mnt")) << "a drive's folder is a profile path";

    dir.write("p.toml", std::string("[node]\nid = \"W\"\nuser = \"U\"\nunix_users = [\"root\", \"nobody\"]\n"));
    ASSERT_TRUE(velna::load_profile(dir.path("p.toml"), p, error)) << error;
    EXPECT_EQ(p.unix_users, (std::vector<uid_t>{0, 65534}));
    EXPECT_EQ(p.socket, "") << "no node.socket: the shared rule decides when the node starts";
}

// Pinned peers, at IPv6 and named addresses; a node whose peers are all pinned needs no key.
TEST(VelnaProfile, PinnedPeersNeedOnlyTheNodesIdentity) {
    scratch_dir dir;
    const velna::identity_digest ws1{9, 8, 7}, ws2{1, 1, 1};
    dir.write("p.toml", "[node]\nid = \"SERVER1\"\nuser = \"OPERATOR\"\nidentity_file = \"server1.id\"\n"
                        "listen = \"[::1]:7101\"\n[peers]\n"
                        "WS1 = { address = \"ws1.example:7102\", identity = \"" + velna::identity_text(ws1) + "\" }\n"
                        "[peers.WS2]\naddress = \"[fe80::1]:7103\"\nidentity = \"" + velna::identity_text(ws2) + "\"\n");
    velna::profile p;
    std::string error;
    ASSERT_TRUE(velna::load_profile(dir.path("p.toml"), p, error)) << error;
    EXPECT_EQ(p.identity_file, dir.path("server1.id"));
    EXPECT_EQ(p.key_file, "");
    ASSERT_TRUE(velna::pinned(p.peers["WS1"]));
    EXPECT_TRUE(velna::same_identity(*p.peers["WS1"].pin, ws1));
    EXPECT_EQ(p.peers["WS1"].address, "ws1.example:7102");
    ASSERT_TRUE(velna::pinned(p.peers["WS2"]));
    EXPECT_TRUE(velna::same_identity(*p.peers["WS2"].pin, ws2));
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
