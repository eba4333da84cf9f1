// How a node's programs find it with no variable set, whether velnad runs as a system service
// under an account of its own or as its user's own, and who may then call it. Each test has a
// /run of its own (a private mount namespace), so the host's /run is never touched.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "tests/support/eventually.h"
#include "velna/testing/lan.h"
#include "velna/testing/run_as.h"

namespace {

namespace fs = std::filesystem;
using velna::test_util::run_as;
using velna::test_util::velnad_as;
using velna::testing::bin_path;

constexpr uid_t nobody = 65534;

class SocketRule : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for a /run of the test's own";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0)
            GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
        mounted_ = true;
        // Profiles and logs where another account may read them.
        fs::create_directories("/run/test");
        fs::permissions("/run/test", fs::perms(0755));
    }
    void TearDown() override {
        if (mounted_) ::umount2("/run", MNT_DETACH);
    }

    // A node without node.socket: it listens where the rule says.
    std::string profile(const std::string& node_extra = "") {
        std::ofstream("/run/test/ws1.toml") << "[node]\nid = \"WS1\"\nuser = \"ALICE\"\nclock = \"ws1.clock\"\n"
                                            << node_extra << "\n";
        fs::permissions("/run/test/ws1.toml", fs::perms(0644));
        return "/run/test/ws1.toml";
    }

    static void make_folder(const std::string& path, mode_t mode, uid_t owner = 0, gid_t group = 0) {
        fs::create_directories(path);
        ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // A program as it runs from a bare environment: `env -i velna status`.
    static velna::test_util::child_output status_as(uid_t uid, std::vector<std::string> env = {},
                                                    const std::string& command = "status") {
        std::vector<std::string> argv = {"/usr/bin/env", "-i"};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.insert(argv.end(), {bin_path("velna"), command});
        return run_as(argv, {}, uid, uid);
    }

    // What the daemon's side brings: a session environment that points elsewhere.
    const std::vector<std::string> daemon_env = {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=/run/test/elsewhere",
                                                 "HOME=/nonexistent"};

private:
    bool mounted_ = false;
};

// A throwaway system account, removed again at the end.
class system_account {
public:
    system_account() : name_("vnt" + std::to_string(::getpid())) {
        std::string add = "useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "
                          "--user-group " + name_ + " 2>&1";
        made_ = std::system(add.c_str()) == 0;
        passwd* pw = made_ ? ::getpwnam(name_.c_str()) : nullptr;
        if (pw) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
        made_ = pw != nullptr;
    }
    ~system_account() {
        if (made_) (void)!std::system(("userdel " + name_ + " 2>&1").c_str());
    }
    system_account(const system_account&) = delete;
    system_account& operator=(const system_account&) = delete;
    bool made() const { return made_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

private:
    std::string name_;
    bool made_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

TEST_F(SocketRule, ProgramsFindTheirOwnVelnadWhateverEitherEnvironment) {
    make_folder("/run/user/0", 0700);
    velnad_as node(bin_path("velnad"), profile(), "/run/test/ws1.log", daemon_env);
    ASSERT_TRUE(node.up()) << node.log();
    EXPECT_NE(node.log().find("programs at /run/user/0/velna.sock"), std::string::npos) << node.log();
    auto r = status_as(0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("WS1"), std::string::npos) << r.out;
}

// The node checks where its users' programs look: at it, or at another node that comes first.
TEST_F(SocketRule, TheCheckSaysWhetherTheProgramsFindThisNode) {
    make_folder("/run/user/0", 0700);
    velnad_as node(bin_path("velnad"), profile(), "/run/test/ws1.log", daemon_env);
    ASSERT_TRUE(node.up()) << node.log();
    auto found = status_as(0, {}, "check");
    EXPECT_EQ(found.status, 0) << found.out << found.err;
    EXPECT_NE(found.out.find("ok   velnad at /run/user/0/velna.sock: answers (the default for user root)\n"
                             "ok   socket for root: root's programs find this node at /run/user/0/velna.sock\n"),
              std::string::npos)
        << found.out;

    // A system service's socket for root comes first in the rule.
    make_folder("/run/velna", 0755);
    std::ofstream("/run/velna/root.sock") << "";
    auto shadowed = status_as(0, {"VELNA_SOCKET=/run/user/0/velna.sock"}, "check");
    EXPECT_EQ(shadowed.status, 1) << shadowed.out;
    EXPECT_NE(shadowed.out.find("FAIL socket for root: root's programs look at /run/velna/root.sock, where this node "
                                "does not listen; fix: stop the node there, or drop root from one node's unix_users"),
              std::string::npos)
        << shadowed.out;
}

TEST_F(SocketRule, ASystemServiceOfItsOwnAccountServesTheUsersItNames) {
    system_account daemon;
    if (!daemon.made()) GTEST_SKIP() << "useradd could not make a throwaway system account";
    // What the system unit's RuntimeDirectory=velna makes.
    make_folder("/run/velna", 0755, daemon.uid(), daemon.gid());
    velnad_as node(bin_path("velnad"), profile("unix_users = [\"root\"]"), "/run/test/ws1.log", daemon_env,
                   daemon.uid(), daemon.gid());
    ASSERT_TRUE(node.up()) << node.log();
    EXPECT_NE(node.log().find("programs at /run/velna/root.sock"), std::string::npos) << node.log();

    auto found = status_as(0);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("WS1"), std::string::npos) << found.out;

    // Another account reaches the socket, and is told it is not the node's.
    auto refused = status_as(nobody, {"VELNA_SOCKET=/run/velna/root.sock"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("/run/velna/root.sock (from VELNA_SOCKET): the velnad there refused you: nobody "
                               "(user id 65534) is not one of node WS1's unix_users"),
              std::string::npos)
        << refused.err;
    const std::string line = "local caller nobody (user id 65534) refused";
    auto log = node.log();
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line per refused caller: " << log;

    // A reload is asked for, not a stop.
    node.signal(SIGHUP);
    EXPECT_TRUE(vn_test::eventually([&] { return node.log().find("SIGHUP") != std::string::npos; },
                                             std::chrono::seconds(5)));
    EXPECT_EQ(status_as(0).status, 0);
    EXPECT_EQ(node.stop(), 0);
    EXPECT_FALSE(fs::exists("/run/velna/root.sock"));
}

TEST_F(SocketRule, NoPlaceToListenOrAnUntrustedOneIsRefusedAtStart) {
    make_folder("/run/open", 01777);
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::string node_extra;
        const char* said;
    } cases[] = {
        {"neither folder", [] {}, "", "/run/user/0 is not there"},
        {"/run/velna of another account", [] { make_folder("/run/velna", 0755, nobody, nobody); }, "",
         "/run/velna is not this account's own folder"},
        {"a socket in a folder anyone may write", [] {}, "socket = \"/run/open/ws1.sock\"",
         "/run/open/ws1.sock: the programs would not take a socket there: the folder /run/open may be written by "
         "other users"},
    };
    for (const auto& c : cases) {
        c.arrange();
        auto r = run_as({bin_path("velnad"), "--profile", profile(c.node_extra)}, daemon_env, 0, 0);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    }
}

}  // namespace
