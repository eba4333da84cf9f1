// What a node reads of its LAN's security at start: a security file that cannot be used, or a
// password file others can read, keeps it from starting; a file VNSECU holds open lets it start
// with no login passing until the file can be read.
#include <sys/stat.h>

#include <fstream>

#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using vn_test::eventually;

struct security_start : ::testing::Test {
    lan net;

    run_result start_refused(const std::string& id, const node_options& o) {
        net.write_profile(id, o);
        return run_program({bin_path("velnad"), "--profile", net.profile(id)});
    }
};

TEST_F(security_start, AFileThatCannotBeUsedIsRefusedNamingIt) {
    std::filesystem::create_directory(net.dir().root() / "secu");
    vnsecu_file torn(net.dir().path("secu"));
    torn.add(security::testing::user_entry("CLERK", "X", 1, 1));
    std::ofstream(torn.host_path(), std::ios::app | std::ios::binary) << std::string(20, '\x01');
    net.dir().write("short.dat", "velna");
    net.dir().write("other.dat", std::string(100, 'x'));
    const struct {
        const char* file;
        const char* said;
    } cases[] = {
        {"none.dat", "not found"},
        {"short.dat", "not a security file: 5 bytes, too short for its header"},
        {"other.dat", "not a security file: no signature"},
        {"secu/SECU.DAT", "torn"},
    };
    for (const auto& c : cases) {
        node_options o;
        o.superstation = true;
        o.node_extra = std::string("security_file = \"") + c.file + "\"\n";
        auto r = start_refused("SERVER1", o);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_TRUE(test_util::has_line(r.err, {"node.security_file", c.file, c.said})) << c.file << ": " << r.err;
    }
}

TEST_F(security_start, APasswordFileOthersCanReadIsRefused) {
    net.dir().write("open.pw", "pay day\n");
    ::chmod(net.dir().path("open.pw").c_str(), 0644);
    net.dir().write("long.pw", "much too long\n");
    ::chmod(net.dir().path("long.pw").c_str(), 0600);
    const struct {
        const char* file;
        const char* said;
    } cases[] = {
        {"open.pw", "is readable by group or others"},
        {"long.pw", "holds a password longer than 8 characters"},
        {"none.pw", "cannot read"},
    };
    for (const auto& c : cases) {
        node_options o;
        o.peers = {"SERVER1"};
        o.tables = std::string("[logins]\nSERVER1 = \"") + c.file + "\"\n";
        auto r = start_refused("WS1", o);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_TRUE(test_util::has_line(r.err, {"logins.SERVER1", c.file, c.said})) << c.file << ": " << r.err;
        EXPECT_EQ(r.err.find("much too long"), std::string::npos) << "a password is never shown";
    }
}

// The DOS layer reads the file from its own folder: a link to it elsewhere is followed first.
// A superstation without a file says so.
TEST_F(security_start, ALinkToTheFileIsFollowedAndNoFileIsSaid) {
    std::filesystem::create_directory(net.dir().root() / "secu");
    vnsecu_file secu(net.dir().path("secu"));
    secu.add(security::testing::user_entry("CLERK", "X", 7, 1));
    std::filesystem::create_symlink(secu.host_path(), net.dir().root() / "secu.lnk");
    node_options o;
    o.superstation = true;
    o.node_extra = "security_file = \"secu.lnk\"\n";
    net.start("SERVER1", o);
    auto r = run_program({bin_path("velna"), "rights", "CLERK", "C:\\X"}, {{"VELNA_SOCKET", net.socket("SERVER1")}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test_util::has_line(r.out, {"user: CLERK, level 7, groups 1, from its password record"})) << r.out;

    node_options plain;
    plain.superstation = true;
    net.start("SERVER2", plain);
    r = run_program({bin_path("velna"), "rights", "CLERK", "C:\\X"}, {{"VELNA_SOCKET", net.socket("SERVER2")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velna: SECURITY FILE FAILURE (20h): SERVER2 has no security file\n");
}

// VNSECU has the file open as the superstation starts: nobody logs in until it is closed.
TEST_F(security_start, AFileInUseAtStartLetsNoLoginPassUntilItIsRead) {
    std::filesystem::create_directory(net.dir().root() / "secu");
    std::filesystem::create_directory(net.dir().root() / "c");
    net.dir().write("c/A.TXT", "a\r\n");
    vnsecu_file secu(net.dir().path("secu"));
    secu.hold();
    node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    server.trust = proof::shared_key;
    server.node_extra = "spool_dir = \"spool\"\nsecurity_file = \"secu/SECU.DAT\"\nsecurity_check_ms = 100\n";
    server.tables = "[shares]\nC = \"c\"\n[printers]\nLPT1 = \"file:lpt1.out\"\n";
    net.start("SERVER1", server);
    node_options ws;
    ws.peers = {"SERVER1"};
    ws.trust = proof::shared_key;
    ws.tables = "[mounts]\nLPT1 = \"SERVER1\"\n";
    net.start("WS1", ws);
    auto queue = [&] {
        return run_program({bin_path("vnspool"), "LPT1,N,C:\\A.TXT"},
                           {{"VELNA_SOCKET", net.socket("WS1")}, {"VN_CLOCK", net.clock("WS1")}})
            .out;
    };
    EXPECT_EQ(queue(), "SECURITY FILE FAILURE");
    std::string log = net.log("SERVER1");
    EXPECT_TRUE(test_util::has_line(log, {"in use", "no login passes until it is read"})) << log;
    EXPECT_TRUE(test_util::has_line(log, {"only as strong as the shared LAN key for WS1"})) << log;
    secu.release();
    EXPECT_TRUE(eventually([&] { return queue() == "Your request has been executed"; }));
}

}  // namespace
}  // namespace velna::testing
