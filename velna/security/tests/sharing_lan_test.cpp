// The sharing codes of a security file on real nodes: each code's two opens by programs of one
// node, of two workstations, of a workstation and the superstation, and of the superstation
// alone; a private subdirectory per user (5) for opens, creates, deletes, the N request and
// `velna rights`; no security rules (9); a waiting update (4) and record locks (2) whose lock
// time-out the superstation sends.
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using security::testing::path_entry;
using vn_test::eventually;

constexpr int ok = 1;
constexpr int busy = -platform::dos_error::sharing_violation;

class sharing_lan : public security_lan {
protected:
    void more_records() override {
        const auto& d = net.dir();
        for (int code = 0; code <= 9; ++code) {
            const std::string name = "CODE" + std::to_string(code) + ".DAT";
            const std::uint8_t retries = code == 4 ? 20 : 3;
            secu->add(
                path_entry("C:\\" + name, {0, 0, 0}, "", static_cast<std::uint8_t>(code), retries));
            d.write("c/" + name, name + "\r\n");
        }
        secu->add(path_entry("C:\\PRIV\\", {0, 0, 0}, "", 5));
        for (const char* user : {"CLERK", "TEMP", "OPERATOR"}) {
            std::filesystem::create_directories(d.root() / "c/PRIV" / user);
            d.write(std::string("c/PRIV/") + user + "/CODE5.DAT", std::string(user) + "\r\n");
        }
        d.write("c/PRIV/NOTE.TXT", "everyone's note\r\n");
        d.write("c/PRIV/CLERK/NOTE.TXT", "CLERK's note\r\n");
        // Levels, groups and an owner that would refuse every user here, under code 9.
        secu->add(
            path_entry("C:\\RULELESS\\", {200, 200, security::testing::groups_of({7})}, "BOSS", 9));
        std::filesystem::create_directories(d.root() / "c/RULELESS");
        d.write("c/RULELESS/R.DAT", "free for all\r\n");
    }

    // A program's path on node for a file of the share: F: at a workstation, C: at SERVER1.
    static std::string on(const std::string& node, const std::string& path) {
        return (node == "SERVER1" ? "C:\\" : "F:\\") + path;
    }
    static void no_pause(int) {}
};

TEST_F(sharing_lan, EachCodeDecidesWhetherASecondOpenIsHadWhereverTheTwoProgramsRun) {
    // The users: CLERK at WS1, TEMP at WS4, OPERATOR at SERVER1.
    const std::pair<const char*, const char*> places[] = {
        {"WS1", "WS1"}, {"WS1", "WS4"}, {"WS1", "SERVER1"}, {"SERVER1", "SERVER1"}};
    const struct {
        int code, first, second;
        int expect;
        int other_user;  // code 5: two users open files of their own
    } cases[] = {
        {0, 0, 0, busy, busy}, {0, 2, 0, busy, busy},                         // one open at a time
        {1, 2, 0, ok, ok},     {1, 0, 2, ok, ok},     {1, 2, 2, busy, busy},  // one updater
        {7, 0, 2, ok, ok},     {7, 2, 1, busy, busy}, {2, 2, 2, ok, ok},
        {3, 2, 2, ok, ok},  // shared; records are locked instead
        {4, 0, 0, ok, ok},     {4, 0, 2, busy, busy}, {4, 2, 0, busy, busy},  // after 20 retries
        {5, 2, 2, busy, ok},   {5, 0, 0, ok, ok},     {6, 0, 0, ok, ok},
        {6, 0, 2, busy, busy}, {8, 2, 0, busy, busy}, {9, 2, 0, busy, busy},
        {9, 0, 0, ok, ok},
    };
    for (const auto& [x, y] : places) {
        auto first = drives_of(x, no_pause);
        auto second = drives_of(y, no_pause);
        const bool one_user = std::string(x) == y;
        for (const auto& c : cases) {
            const std::string file =
                c.code == 5 ? "PRIV\\CODE5.DAT" : "CODE" + std::to_string(c.code) + ".DAT";
            int h = first->open(on(x, file), c.first);
            ASSERT_GT(h, 0) << x << " code " << c.code;
            int g = second->open(on(y, file), c.second);
            EXPECT_EQ(g > 0 ? ok : g, one_user || c.code != 5 ? c.expect : c.other_user)
                << x << " and " << y << ": code " << c.code << ", modes " << c.first << " then "
                << c.second;
            if (g > 0) second->close(g);
            first->close(h);
        }
    }
}

TEST_F(sharing_lan, UnderCode5EachUsersCreateAndDeleteStayInTheirOwnSubdirectory) {
    auto clerk = drives_of("WS1");
    auto temp = drives_of("WS4");
    auto oper = drives_of("SERVER1");
    const std::pair<platform::dos_services*, std::string> writers[] = {
        {clerk.get(), "F:\\PRIV\\MINE.DAT"},
        {temp.get(), "F:\\PRIV\\MINE.DAT"},
        {oper.get(), "C:\\PRIV\\MINE.DAT"}};
    for (const auto& [dos, path] : writers) {
        int h = dos->create(path, 0);
        ASSERT_GT(h, 0) << path;
        EXPECT_EQ(dos->write(h, path.data(), 1), 1);
        dos->close(h);
    }
    const auto& d = net.dir();
    EXPECT_EQ(d.read("c/PRIV/CLERK/MINE.DAT"), "F");
    EXPECT_EQ(d.read("c/PRIV/TEMP/MINE.DAT"), "F");
    EXPECT_EQ(d.read("c/PRIV/OPERATOR/MINE.DAT"), "C");
    EXPECT_FALSE(std::filesystem::exists(d.root() / "c/PRIV/MINE.DAT"))
        << "no one's file replaced another's";
    // A delete goes to the user's subdirectory too.
    net.dir().write("c/PRIV/SHARED.TXT", "x");
    EXPECT_EQ(drives_of("WS1")->remove("F:\\PRIV\\SHARED.TXT"),
              -platform::dos_error::file_not_found);
    EXPECT_TRUE(std::filesystem::exists(d.root() / "c/PRIV/SHARED.TXT"));
    EXPECT_EQ(temp->remove("F:\\PRIV\\MINE.DAT"), 0);
    EXPECT_FALSE(std::filesystem::exists(d.root() / "c/PRIV/TEMP/MINE.DAT"));
    EXPECT_TRUE(std::filesystem::exists(d.root() / "c/PRIV/CLERK/MINE.DAT"));
    // Another user's subdirectory is no way into it: TEMP is sent to its own below it.
    EXPECT_EQ(temp->open("F:\\PRIV\\CLERK\\MINE.DAT", 0), -platform::dos_error::file_not_found);
    int h = clerk->open("F:\\PRIV\\CLERK\\MINE.DAT", 0);
    EXPECT_GT(h, 0) << "CLERK's own subdirectory is where it is";
    clerk->close(h);
    // A user's subdirectory is made on its first use, by the superstation.
    std::filesystem::remove_all(d.root() / "c/PRIV/TEMP");
    h = temp->create("F:\\PRIV\\AGAIN.DAT", 0);
    EXPECT_GT(h, 0) << "made again";
    temp->close(h);
    EXPECT_TRUE(std::filesystem::exists(d.root() / "c/PRIV/TEMP/AGAIN.DAT"));
}

TEST_F(sharing_lan, TheNRequestAndVelnaRightsShowWhereCode5SendsAFile) {
    EXPECT_EQ(queue_file("WS1", "C:\\PRIV\\NOTE.TXT"), "Your request has been executed");
    EXPECT_TRUE(eventually(
        [&] { return net.dir().read("lpt1.out").find("CLERK's note") != std::string::npos; }));
    EXPECT_EQ(net.dir().read("lpt1.out").find("everyone's"), std::string::npos);
    EXPECT_EQ(queue_file("WS4", "C:\\PRIV\\NOTE.TXT"), "FILE NOT FOUND ERROR")
        << "TEMP has no note of its own";

    auto rights = [&](const std::string& node, const std::vector<std::string>& args) {
        std::vector<std::string> all = {"rights"};
        all.insert(all.end(), args.begin(), args.end());
        return run(node, "velna", all).out;
    };
    std::string note = rights("WS1", {"SERVER1", "CLERK", "C:\\PRIV\\NOTE.TXT"});
    EXPECT_TRUE(test_util::has_line(note, {"code 5: opened as C:\\PRIV\\CLERK\\NOTE.TXT"})) << note;
    EXPECT_TRUE(test_util::has_line(note, {"record: directory C:\\PRIV\\"})) << note;
    std::string fresh = rights("SERVER1", {"NEWBIE", "C:\\PRIV\\NOTE.TXT"});
    EXPECT_TRUE(test_util::has_line(fresh, {"read: yes"})) << "as it will be once made: " << fresh;
    EXPECT_TRUE(test_util::has_line(fresh, {"code 5: opened as C:\\PRIV\\NEWBIE\\NOTE.TXT"}))
        << fresh;
    EXPECT_FALSE(std::filesystem::exists(net.dir().root() / "c/PRIV/NEWBIE"))
        << "an explanation makes nothing";
    std::string update = rights("SERVER1", {"CLERK", "C:\\CODE4.DAT"});
    EXPECT_TRUE(test_util::has_line(update, {"code 4: update waits up to 20 retries"})) << update;
    std::string ruleless = rights("WS1", {"SERVER1", "CLERK", "C:\\RULELESS\\R.DAT"});
    EXPECT_EQ(ruleless.substr(0, 20), "read: yes\nwrite: yes") << ruleless;
    EXPECT_TRUE(test_util::has_line(ruleless, {"code 9: no security rules"})) << ruleless;
}

TEST_F(sharing_lan, UnderCode9LevelsGroupsAndOwnerAreNotChecked) {
    for (const char* node : {"WS1", "WS4"}) {
        auto dos = drives_of(node);
        int h = dos->open("F:\\RULELESS\\R.DAT", 2);
        EXPECT_GT(h, 0) << node;
        dos->close(h);
    }
    // Queued last: the printer reads the file while it prints it.
    for (const char* node : {"WS1", "WS4"})
        EXPECT_EQ(queue_file(node, "C:\\RULELESS\\R.DAT"), "Your request has been executed")
            << node;
    EXPECT_EQ(drives_of("WS3")->open("F:\\RULELESS\\R.DAT", 0), -platform::dos_error::access_denied)
        << "a login that fails still opens nothing";
}

TEST_F(sharing_lan, UnderCode4AnUpdateWaitsForTheReaderWithinItsRetries) {
    auto reader = drives_of("WS4");
    int r = reader->open("F:\\CODE4.DAT", 0);
    ASSERT_GT(r, 0);
    // A reader that stays: the update gives up after the record's 20 retries.
    int tries = 0;
    EXPECT_EQ(drives_of("WS1", [&](int attempt) { tries = attempt; })->open("F:\\CODE4.DAT", 2),
              busy);
    EXPECT_EQ(tries, 20);
    // The reader closes between the updater's fifth and sixth try.
    auto updater = drives_of("WS1", [&](int attempt) {
        tries = attempt;
        if (attempt == 5) reader->close(r);
    });
    int u = updater->open("F:\\CODE4.DAT", 2);
    EXPECT_GT(u, 0);
    EXPECT_EQ(tries, 5);
    // The superstation's own program waits as long for the updater, 20 times, then gives up.
    int waited = 0;
    auto at_server = drives_of("SERVER1", [&](int attempt) { waited = attempt; });
    EXPECT_EQ(at_server->open("C:\\CODE4.DAT", 0), busy);
    EXPECT_EQ(waited, 20);
    updater->close(u);
    int again = at_server->open("C:\\CODE4.DAT", 0);
    EXPECT_GT(again, 0);
    at_server->close(again);
}

TEST_F(sharing_lan, UnderCode2ARecordReadIsLockedAcrossNodesForTheRecordsLockTimeOut) {
    int tries = 0;
    auto first = drives_of("WS1");
    auto second = drives_of("SERVER1", [&](int attempt) { tries = attempt; });
    int h = first->open("F:\\CODE2.DAT", 2);
    int g = second->open("C:\\CODE2.DAT", 2);
    ASSERT_GT(h, 0);
    ASSERT_GT(g, 0);
    char buf[4];
    EXPECT_EQ(first->read(h, buf, 4), 4);
    EXPECT_EQ(second->read(g, buf, 4), -platform::dos_error::lock_violation);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(second->seek(g, 4, 0), 4);
    EXPECT_EQ(second->read(g, buf, 4), 4) << "the next record is free";
    first->close(h);
    second->seek(g, 0, 0);
    EXPECT_EQ(second->read(g, buf, 4), 4) << "free once its reader closed";
    second->close(g);
}

}  // namespace
}  // namespace velna::testing
