// A drive's locks, checked over real mounts of the superstation's share: a lock that reaches the
// superstation passes, one that stays on the workstation fails, and the probe goes either way.
// FUSE (bindfs) stands in where the kernel has no cifs; cifs against a private smbd where it has.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "velna/testing/lan.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/test_mount.h"

namespace velna::testing {
namespace {

using test_util::has_line;

struct drive_lan {
    lan net;
    std::string share = net.dir().path("c"), mounted = net.dir().path("mnt");

    void start() {
        std::filesystem::create_directories(share);
        node_options server;
        server.superstation = true;
        server.peers = {"WS1"};
        server.tables = "[shares]\nC = \"c\"\n";
        net.start("SERVER1", server);
        node_options ws;
        ws.peers = {"SERVER1"};
        ws.tables = "[drives]\nF = { node = \"SERVER1\", share = \"C\", path = \"mnt\" }\n";
        net.start("WS1", ws);
    }
    run_result check() {
        return run_program({bin_path("velna"), "check"},
                           {{"VELNA_SOCKET", net.socket("WS1")}, {"VN_CLOCK", net.clock("WS1")}});
    }
    bool probe_left() const {
        for (const auto& e : std::filesystem::directory_iterator(share))
            if (e.path().filename().string().starts_with("VNPROBE")) return true;
        return false;
    }
};

struct mount_case {
    const char* name;
    std::vector<std::string> argv;
    int status;
    std::vector<std::string> folder_line, locks_line;
};

void check_each(drive_lan& t, const std::vector<mount_case>& cases) {
    for (const auto& c : cases) {
        std::optional<test_mount> m;
        try {
            m.emplace(c.argv, t.mounted);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "cannot mount here: " << e.what();
        }
        auto r = t.check();
        EXPECT_EQ(r.status, c.status) << c.name << ":\n" << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, c.folder_line)) << c.name << ":\n" << r.out;
        EXPECT_TRUE(has_line(r.out, c.locks_line)) << c.name << ":\n" << r.out << t.net.log("WS1");
        EXPECT_FALSE(t.probe_left()) << c.name;
    }
}

const std::string not_reaching = "FAIL drive F: locks: locks do not reach SERVER1: ";
const std::string reaching =
    "ok   drive F: locks: a lock held here keeps SERVER1's out, and is seen let go";

TEST(VelnaCheckDrive, LocksOverAFuseMountThatForwardsThemOrKeepsThemToItself) {
    if (auto why = test_mount::bindfs_missing(); !why.empty()) GTEST_SKIP() << why;
    drive_lan t;
    t.start();
    std::string fuse = "ok   drive F: " + t.mounted +
                       ": a fuse mount of SERVER1's C:; a probe written here is seen there";
    check_each(t, {{"bindfs forwarding locks",
                    test_mount::bindfs(t.share, t.mounted, true),
                    0,
                    {fuse},
                    {reaching}},
                   {"bindfs keeping locks",
                    test_mount::bindfs(t.share, t.mounted, false),
                    1,
                    {fuse},
                    {not_reaching + "this fuse file system keeps them here",
                     "fix: mount it with lock forwarding (bindfs --enable-lock-forwarding; sshfs "
                     "cannot forward locks), or mount SERVER1's share at " +
                         t.mounted + " over NFS or SMB instead"}},
                   // Named in the mount table, bindfs is told apart from other FUSE programs.
                   {"bindfs keeping locks, its subtype in the mount table",
                    {"bindfs", "-o", "subtype=bindfs", t.share, t.mounted},
                    1,
                    {"ok   drive F: " + t.mounted + ": a fuse.bindfs mount of SERVER1's C:"},
                    {not_reaching + "bindfs keeps them here",
                     "fix: remount " + t.mounted + " with bindfs --enable-lock-forwarding"}}});
}

TEST(VelnaCheckDrive, LocksOverSmbReachTheServerUnlessMountedWithNobrl) {
    if (auto why = test_mount::cifs_missing(); !why.empty()) GTEST_SKIP() << why;
    drive_lan t;
    std::filesystem::create_directories(t.share);
    // Without oplocks the client holds no lease under which it would keep its locks to itself.
    platform::testing::private_smbd smbd(t.share,
                                         "oplocks = no\nlevel2 oplocks = no\nsmb2 leases = no\n");
    t.start();
    std::string smb = "mount of SERVER1's C:; a probe written here is seen there";
    check_each(t, {{"cifs",
                    test_mount::cifs(smbd.port(), t.mounted, ""),
                    0,
                    {"ok   drive F: ", smb},
                    {reaching}},
                   {"cifs with nobrl",
                    test_mount::cifs(smbd.port(), t.mounted, ",nobrl"),
                    1,
                    {"ok   drive F: ", smb},
                    {not_reaching + "this cifs mount keeps them here (nobrl)",
                     "fix: remount " + t.mounted + " without nobrl"}}});
}

}  // namespace
}  // namespace velna::testing
