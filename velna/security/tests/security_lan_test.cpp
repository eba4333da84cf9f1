// A superstation's security file applied on real nodes: logins with right and wrong
// passwords, from a node the record does not allow, a user without a record; the N request's
// file refused by level, group and owner; a workstation's drive asked of its superstation; the
// file read again after VNSECU changes it; and `velna rights` for each.
#include <signal.h>

#include "velna/peer/peer_client.h"
#include "velna/peer/peer_wire_rules.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using vn_test::eventually;

// A connection logs in once. A second login on it is a guess at another password, and the
// superstation drops the connection rather than answer it.
TEST_F(security_lan, ASecondLoginOnOneConnectionEndsIt) {
    auto ws1 = node_like("WS1", "CLERK", "PAY DAY");
    peer_connection c;
    ASSERT_EQ(c.open(*ws1, "SERVER1"), 0) << c.failure();  // logged in as CLERK with the right password
    peer_wire::login guess;
    guess.user = peer_wire::user_of("CLERK");
    guess.password = "GUESS";
    std::vector<std::uint8_t> answer;
    EXPECT_NE(c.exchange(peer_wire::msg_login, peer_wire::encode(guess), answer), 0);
    // The node itself is none the worse.
    EXPECT_EQ(queue_file("WS1", "C:\\PUBLIC\\P.TXT"), executed);
}

TEST_F(security_lan, TheLoginOfEachConnectionDecidesItsRequests) {
    const struct {
        const char* node;
        const char* path;
        std::string said;
    } cases[] = {
        {"WS1", "C:\\PAYROLL\\JUNE.DAT", executed},
        {"WS1", "PUBLIC\\P.TXT", executed},  // no drive: the first share
        {"WS1", "C:\\SECRET\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"WS1", "C:\\GROUPED\\G.TXT", "GROUP SECURITY NOT PASSED"},
        {"WS1", "C:\\OWNED.TXT", "NOT FILE OWNER ON OPEN"},
        {"WS1", "C:\\PAYROLL\\..\\SECRET\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"WS2", "C:\\PUBLIC\\P.TXT", "LOGIN SECURITY FAILURE"},
        {"WS3", "C:\\PUBLIC\\P.TXT", "INVALID PASSWORD"},
        {"WS4", "C:\\PUBLIC\\P.TXT", executed},  // no record: the default record's rights
        {"WS4", "C:\\SECRET\\PLAN.TXT", "READ SEC NOT PASSED"},
        {"WS4", "C:\\PAYROLL\\JUNE.DAT", "GROUP SECURITY NOT PASSED"},
    };
    for (const auto& c : cases) EXPECT_EQ(queue_file(c.node, c.path), c.said) << c.node << " " << c.path;

    // Printing and the queue act at the superstation too; the node's status does not.
    auto print = run("WS3", "velna", {"print", net.dir().path("right.pw")});
    EXPECT_EQ(print.status, 1);
    EXPECT_NE(print.err.find("LOGIN    at SERVER1 as CLERK: refused, INVALID PASSWORD (03h)"), std::string::npos)
        << print.err;
    auto queue = run("WS2", "velna", {"queue"});
    EXPECT_EQ(queue.status, 1);
    EXPECT_NE(queue.err.find("LOGIN SECURITY FAILURE (07h)"), std::string::npos) << queue.err;
    EXPECT_TRUE(test_util::node_status(net.socket("WS3"), "SERVER1").ok) << "VNDATE needs no login";
    EXPECT_EQ(run("WS1", "velna", {"queue"}).status, 0);

    auto status = run("SERVER1", "velna", {"status"}).out;
    EXPECT_TRUE(test_util::has_line(status, {"SECURITY ", "SECU.DAT", "1 password, 3 directory, 3 file records",
                                             "logoff after 5 minutes"}))
        << status;
    EXPECT_TRUE(test_util::has_line(status, {"LOGIN    CLERK from WS1 since ", ", last request "})) << status;
    EXPECT_TRUE(test_util::has_line(status, {"LOGIN    TEMP from WS4 since "})) << status;
    EXPECT_FALSE(test_util::has_line(status, {"from WS2"})) << status;
    EXPECT_FALSE(test_util::has_line(status, {"from WS3"})) << status;
    EXPECT_FALSE(test_util::has_line(status, {"LOGIN    at "})) << "it logs in at no superstation: " << status;
    EXPECT_TRUE(test_util::has_line(run("WS1", "velna", {"status"}).out, {"LOGIN    at SERVER1 as CLERK: accepted"}));
    EXPECT_TRUE(test_util::has_line(run("WS3", "velna", {"status"}).out,
                                    {"LOGIN    at SERVER1 as CLERK: refused, INVALID PASSWORD (03h)"}));

    std::string log = test_util::text_with([&] { return net.log("SERVER1"); },
                                           {"login of CLERK from WS3 refused: INVALID PASSWORD (03h)"});
    EXPECT_TRUE(test_util::has_line(log, {"login of CLERK from WS3 refused: INVALID PASSWORD (03h)"})) << log;
    EXPECT_TRUE(test_util::has_line(log, {"login of CLERK from WS2 refused: LOGIN SECURITY FAILURE (07h)"})) << log;
    for (const auto& id : {"SERVER1", "WS1", "WS3"}) {
        std::string l = net.log(id);
        EXPECT_EQ(l.find("PAY DAY"), std::string::npos) << id;
        EXPECT_EQ(l.find("pay day"), std::string::npos) << id;
        EXPECT_EQ(l.find("payday"), std::string::npos) << id;
    }
}

TEST_F(security_lan, AWorkstationDriveAsksItsSuperstationBeforeEveryOpen) {
    auto dos = drives_of("WS1");
    auto denied = -platform::dos_error::access_denied;
    EXPECT_GT(dos->open("F:\\PAYROLL\\JUNE.DAT", 0), 0) << "read level 5, CLERK's 10";
    EXPECT_EQ(dos->open("F:\\PAYROLL\\JUNE.DAT", 2), denied) << "write level 50";
    EXPECT_EQ(dos->open("f:\\payroll\\june.dat", 1), denied);
    EXPECT_EQ(dos->create("F:\\PAYROLL\\JULY.DAT", 0), denied);
    EXPECT_EQ(dos->remove("F:\\PAYROLL\\JUNE.DAT"), denied);
    EXPECT_EQ(dos->open("F:\\SECRET\\PLAN.TXT", 0), denied);
    EXPECT_EQ(dos->open("F:\\SECRET\\NOWHERE.TXT", 0), denied) << "refused before it is looked for";
    int h = dos->open("F:\\PUBLIC\\P.TXT", 2);
    EXPECT_GT(h, 0);
    EXPECT_EQ(dos->write(h, "new\r\n", 5), 5);
    dos->close(h);
    EXPECT_TRUE(std::filesystem::exists(net.dir().root() / "c/PAYROLL/JUNE.DAT")) << "the refused delete left it";
    EXPECT_EQ(drives_of("WS3")->open("F:\\PUBLIC\\P.TXT", 0), denied) << "a refused login opens nothing";

    // The attribute of the record arbitrates: private holds the file alone, 9 as DOS shares.
    auto other = drives_of("WS1");
    int mine = dos->open("F:\\PRIVATE.DAT", 0);
    ASSERT_GT(mine, 0);
    EXPECT_EQ(other->open("F:\\PRIVATE.DAT", 0), -platform::dos_error::sharing_violation);
    dos->close(mine);
    int again = other->open("F:\\PRIVATE.DAT", 0);
    EXPECT_GT(again, 0) << "free once its holder closed it";
    other->close(again);
    mine = dos->open("F:\\FREE.DAT", 2);
    ASSERT_GT(mine, 0);
    EXPECT_EQ(other->open("F:\\FREE.DAT", 0), -platform::dos_error::sharing_violation);
    dos->close(mine);
    mine = dos->open("F:\\PUBLIC\\P.TXT", 2);
    EXPECT_EQ(other->open("F:\\PUBLIC\\P.TXT", 0), -platform::dos_error::sharing_violation) << "6: as DOS shares";
    dos->close(mine);

    // VN_DRIVE_F names the folder instead; the drive is still the share, and still asked.
    std::filesystem::create_directories(net.dir().root() / "elsewhere/SECRET");
    net.dir().write("elsewhere/SECRET/PLAN.TXT", "copy\r\n");
    platform::dos_config own;
    own.drives['F'] = net.dir().path("elsewhere");
    own.velna_socket = net.socket("WS1");
    platform::add_node_drives(own);
    EXPECT_EQ(own.drives['F'], net.dir().path("elsewhere"));
    EXPECT_EQ(platform::dos_services(own).open("F:\\SECRET\\PLAN.TXT", 0), denied);

    // The superstation's own programs have its shares, not its workstations' drives.
    auto at_server = drives_of("SERVER1");
    EXPECT_FALSE(at_server->drive_exists('F'));
    EXPECT_TRUE(at_server->drive_exists('C'));
}

TEST_F(security_lan, ARuleChangedWithVnsecuAppliesOnceTheFileIsClosed) {
    ASSERT_EQ(queue_file("WS1", "C:\\SECRET\\PLAN.TXT"), "READ SEC NOT PASSED");
    // VNSECU keeps its file open while it works, and rewrites a changed record in place.
    secu->hold();
    secu->rewrite(secret_at, security::testing::path_entry("C:\\SECRET\\", {10, 90, 0}));
    EXPECT_TRUE(eventually([&] { return net.log("SERVER1").find("in use") != std::string::npos; }));
    EXPECT_EQ(queue_file("WS1", "C:\\SECRET\\PLAN.TXT"), "READ SEC NOT PASSED") << "the rules read before stay";
    secu->release();
    EXPECT_TRUE(eventually([&] { return queue_file("WS1", "C:\\SECRET\\PLAN.TXT") == executed; }));

    // Its sort puts a new file in the old one's place.
    secu->add(security::testing::path_entry("C:\\PUBLIC\\", {20, 20, 0}));
    secu->sort();
    EXPECT_TRUE(eventually([&] { return queue_file("WS4", "C:\\PUBLIC\\P.TXT") == "READ SEC NOT PASSED"; }));

    // A file that is no security file any more is not taken: the rules stay, and the log says why.
    net.dir().write("secu/SECU.DAT", std::string(80, 'x'));
    ASSERT_EQ(::kill(net.pid("SERVER1"), SIGHUP), 0);
    std::string log = test_util::text_with([&] { return net.log("SERVER1"); }, {"no signature; the rules read before stay"});
    EXPECT_TRUE(test_util::has_line(log, {"no signature; the rules read before stay"})) << log;
    EXPECT_EQ(queue_file("WS4", "C:\\PUBLIC\\P.TXT"), "READ SEC NOT PASSED");
    EXPECT_EQ(queue_file("WS1", "C:\\SECRET\\PLAN.TXT"), executed);
}

TEST_F(security_lan, VelnaRightsExplainsEachDecision) {
    const struct {
        const char* node;
        std::vector<std::string> args;
        int status;
        std::string first_lines;
    } cases[] = {
        {"SERVER1", {"CLERK", "C:\\PAYROLL\\JUNE.DAT"}, 0, "read: yes\nwrite: no (1EH WRITE SEC NOT PASSED)\nrecord: directory C:\\PAYROLL\\\n"},
        {"SERVER1", {"clerk", "C:\\SECRET\\PLAN.TXT"}, 0, "read: no (1DH READ SEC NOT PASSED)\n"},
        {"SERVER1", {"CLERK", "C:\\GROUPED\\G.TXT"}, 0, "read: no (1FH GROUP SECURITY NOT PASSED)\n"},
        {"SERVER1", {"CLERK", "C:\\OWNED.TXT"}, 0, "read: no (1CH NOT FILE OWNER ON OPEN)\n"},
        {"SERVER1", {"TEMP", "C:\\PUBLIC\\P.TXT"}, 0, "read: yes\nwrite: yes\nrecord: default record\n"},
        {"WS1", {"SERVER1", "CLERK", "C:\\PAYROLL\\JUNE.DAT"}, 0, "read: yes\nwrite: no (1EH WRITE SEC NOT PASSED)\n"},
        {"WS4", {"SERVER1", "TEMP", "C:\\PAYROLL\\JUNE.DAT"}, 0, "read: no (1FH GROUP SECURITY NOT PASSED)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"rights"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run(c.node, "velna", args);
        EXPECT_EQ(r.status, c.status) << c.node << " " << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out.substr(0, c.first_lines.size()), c.first_lines) << c.node << " " << c.args.back();
    }
    auto whole = run("WS1", "velna", {"rights", "SERVER1", "CLERK", "C:\\PAYROLL\\JUNE.DAT"}).out;
    EXPECT_EQ(whole,
              "read: yes\nwrite: no (1EH WRITE SEC NOT PASSED)\nrecord: directory C:\\PAYROLL\\\n"
              "levels: read 5, write 50\ngroups: 1,2\nowner: none\nattribute: 6 DOS file sharing\n"
              "code 6: DOS file sharing: one writer, or any number of readers\n"
              "user: CLERK, level 10, groups 1, from its password record\n");

    const struct {
        const char* node;
        std::vector<std::string> args;
        std::string said;
    } refusals[] = {
        {"WS3", {"SERVER1", "CLERK", "C:\\PUBLIC\\P.TXT"}, "INVALID PASSWORD (03h): SERVER1 refused the login of CLERK"},
        {"WS2", {"SERVER1", "CLERK", "C:\\PUBLIC\\P.TXT"}, "LOGIN SECURITY FAILURE (07h)"},
        {"WS1", {"NOWHERE", "CLERK", "C:\\X"}, "NETWORK NAME NOT FOUND (3Eh): no node NOWHERE"},
        {"WS1", {"CLERK", "C:\\X"}, "NOT A SERVER ON REQUEST (10h): WS1 is not a superstation"},
        {"WS1", {"WS1", "CLERK", "C:\\X"}, "WS1 is not a superstation"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> args = {"rights"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run(c.node, "velna", args);
        EXPECT_EQ(r.status, 1) << c.node << " " << c.args.front();
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.node << " " << c.args.front() << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(run("WS1", "velna", {"rights", "CLERK"}).status, 2);
}

}  // namespace
}  // namespace velna::testing
