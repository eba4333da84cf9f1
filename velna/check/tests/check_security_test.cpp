// `velna check` of what the security file brings, on real nodes: the superstation's file with
// its counts, each workstation's password file and login, and each drive proven to be the
// superstation's share (its probe seen there, its locks reaching it, the probe gone after).
#include <sys/stat.h>

#include <filesystem>

#include "velna/peer/peer_client.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using test_util::has_line;

// The VNPROBE files a check may have left in folder.
std::vector<std::string> probes_in(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().starts_with("VNPROBE"))
            out.push_back(e.path().filename().string());
    return out;
}

struct check_security : security_lan {
    run_result check(const std::string& node) { return run(node, "velna", {"check"}); }
    std::string logs() { return "\nSERVER1:\n" + net.log("SERVER1") + "\nWS1:\n" + net.log("WS1"); }
};

TEST_F(check_security, ALanWithASecurityFileALoginAndADriveChecksClean) {
    auto ws = check("WS1");
    EXPECT_EQ(ws.status, 0) << ws.out << ws.err << logs();
    EXPECT_EQ(ws.out.find("FAIL"), std::string::npos) << ws.out;
    EXPECT_TRUE(
        has_line(ws.out, {"ok   logins.SERVER1 " + net.dir().path("right.pw"), ": mode 0600"}))
        << ws.out;
    EXPECT_TRUE(has_line(
        ws.out, {"ok   login at SERVER1 as CLERK: accepted with the password of logins.SERVER1"}))
        << ws.out;
    // F: is the superstation's share folder itself, on this one host.
    EXPECT_TRUE(has_line(
        ws.out, {"ok   drive F: " + net.dir().path("c"),
                 "that SERVER1 shares itself as C:", "a probe written here is seen there"}))
        << ws.out;
    EXPECT_TRUE(has_line(
        ws.out, {"ok   drive F: locks: a lock held here keeps SERVER1's out, and is seen let go"}))
        << ws.out;
    for (const char* word : {"pay day", "PAY DAY"})
        EXPECT_EQ(ws.out.find(word), std::string::npos) << ws.out;
    EXPECT_TRUE(probes_in(net.dir().path("c")).empty());

    auto server = check("SERVER1");
    EXPECT_EQ(server.status, 0) << server.out << server.err;
    EXPECT_TRUE(has_line(
        server.out, {"ok   security file ", "SECU.DAT: 3 file, 3 directory, 1 password records",
                     "default record: users level 0 groups none; files attribute 6, read 0, "
                     "write 0, groups none; logoff after 5 minutes"}))
        << server.out;
}

TEST_F(check_security, EachSecurityFaultGivesItsLine) {
    // A drive whose folder is a copy of the share, not the share.
    net.stop("WS4");
    std::filesystem::copy(net.dir().path("c"), net.dir().path("copy"),
                          std::filesystem::copy_options::recursive);
    node_options ws;
    ws.user = "TEMP";
    ws.peers = {"SERVER1"};
    ws.tables = "[drives]\nF = { node = \"SERVER1\", share = \"C\", path = \"copy\" }\n";
    net.start("WS4", ws);
    auto r = check("WS4");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(has_line(
        r.out,
        {"FAIL drive F: " + net.dir().path("copy"),
         "F: is not SERVER1's C: a probe written in this local folder is not seen there",
         "fix: mount SERVER1's share C at " + net.dir().path("copy") + ", or correct drives.F"}))
        << r.out;
    EXPECT_FALSE(has_line(r.out, {"drive F: locks"}))
        << "no lock is tried on a drive that is not the share";
    EXPECT_TRUE(probes_in(net.dir().path("copy")).empty())
        << "the probe goes when a step fails too";
    EXPECT_TRUE(probes_in(net.dir().path("c")).empty());

    // Passwords the superstation refuses; the drive cannot be asked about either.
    r = check("WS3");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(
        r.out, {"FAIL login at SERVER1 as CLERK: refused: INVALID PASSWORD (03h)",
                "fix: write CLERK's password at SERVER1 into " + net.dir().path("wrong.pw")}))
        << r.out;
    EXPECT_TRUE(has_line(
        r.out, {"FAIL drive F: ", "SERVER1 refused the login of CLERK: INVALID PASSWORD (03h)",
                "fix: see the line of login at SERVER1"}))
        << r.out;
    EXPECT_TRUE(
        has_line(r.out, {"FAIL mount LPT1 -> SERVER1 LPT1: SERVER1 refused the login of CLERK"}))
        << r.out;
    EXPECT_EQ(r.out.find("payday"), std::string::npos) << r.out;
    r = check("WS2");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(
        has_line(r.out, {"FAIL login at SERVER1 as CLERK: refused: LOGIN SECURITY FAILURE (07h)",
                         "fix: log in from the node CLERK's password record at SERVER1 names"}))
        << r.out;

    // A password file others may read.
    ASSERT_EQ(::chmod(net.dir().path("right.pw").c_str(), 0644), 0);
    r = check("WS1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(r.out, {"FAIL logins.SERVER1 ", "mode 0644: group or others may read it",
                                 "fix: chmod 600 " + net.dir().path("right.pw")}))
        << r.out;

    // The security file held open by VNSECU: a warning while the rules read before stay.
    secu->hold();
    r = check("SERVER1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, {"warn security file ", "in use", "in force: ", "1 password",
                                 "fix: close it in vnsecu"}))
        << r.out;
    secu->release();

    // A torn file fails, though what was read before stays in force.
    std::filesystem::resize_file(secu->host_path(), 40);
    r = check("SERVER1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(r.out, {"FAIL security file ", "in force: ", "fix: restore it"})) << r.out;
}

// Held off for failed logins at its superstation, a workstation's check says so and for how
// long, as its programs and its status hear it.
TEST_F(check_security, ALoginHeldOffSaysWhyAndForHowLong) {
    for (int i = 0; i < 5; ++i) {
        auto guesser = node_like("WS3", "CLERK", "GUESS" + std::to_string(i));
        peer_connection c;
        EXPECT_EQ(c.open(*guesser, "SERVER1"), 0) << c.failure();
    }
    auto r = check("WS3");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(
        has_line(r.out, {"FAIL login at SERVER1 as CLERK: refused: LOGIN SECURITY FAILURE (07h): "
                         "too many failed logins, try again in ",
                         " s",
                         "fix: wait as it says; then see that " + net.dir().path("wrong.pw") +
                             " holds CLERK's password at SERVER1"}))
        << r.out;
    EXPECT_EQ(queue_file("WS3", "C:\\PUBLIC\\P.TXT"), "LOGIN SECURITY FAILURE");
    EXPECT_TRUE(has_line(run("WS3", "velna", {"status"}).out,
                         {"LOGIN    at SERVER1 as CLERK: refused, LOGIN SECURITY FAILURE (07h): "
                          "too many failed logins, "
                          "try again in "}));
    EXPECT_EQ(check("WS1").status, 0) << "CLERK at WS1 is not held off";
}

}  // namespace
}  // namespace velna::testing

namespace velna::testing {
namespace {

// A password file changed while the node runs is what the next request logs in with, though a
// connection logged in with the password before was kept; the check names the file it read and
// when, never the password.
TEST_F(check_security, APasswordFileChangedIsUsedWithoutARestart) {
    auto queue = [&] { return run("WS1", "velna", {"queue"}); };
    ASSERT_EQ(queue().status, 0);  // a connection logged in with the right password is kept

    password_file("right.pw", "payday\n");
    EXPECT_TRUE(vn_test::eventually([&] {
        return queue().err.find("INVALID PASSWORD") != std::string::npos;
    })) << queue().err
        << net.log("WS1");
    auto wrong = check("WS1").out;
    EXPECT_TRUE(has_line(
        wrong, {"FAIL login at SERVER1 as CLERK: refused: INVALID PASSWORD (03h), with the "
                "password of logins.SERVER1 (" +
                net.dir().path("right.pw") + ", read "}))
        << wrong;

    password_file("right.pw", "pay day\n");
    EXPECT_TRUE(vn_test::eventually([&] { return queue().status == 0; }))
        << queue().err << net.log("WS1");
    EXPECT_NE(net.log("WS1").find("logins.SERVER1: password read again from " +
                                  net.dir().path("right.pw")),
              std::string::npos)
        << net.log("WS1");
    auto right = check("WS1");
    EXPECT_EQ(right.status, 0) << right.out;
    EXPECT_TRUE(
        has_line(right.out,
                 {"ok   login at SERVER1 as CLERK: accepted with the password of logins.SERVER1 (" +
                  net.dir().path("right.pw") + ", read "}))
        << right.out;
    for (const char* word : {"pay day", "payday"}) {
        EXPECT_EQ(right.out.find(word), std::string::npos);
        EXPECT_EQ(net.log("WS1").find(word), std::string::npos);
    }
}

}  // namespace
}  // namespace velna::testing
