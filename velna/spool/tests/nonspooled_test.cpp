// Non-spooled files: found only inside the shares, printed as they are with a form feed.
#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

class nonspooled_test : public spool_test {
protected:
    std::uint16_t queue_path(const std::string& path) {
        return send({.code = 9, .flags = 0xFF, .text = to_bytes(path)});
    }
};

TEST_F(nonspooled_test, FileOnAShareIsPrintedWithAFormFeedAndLeftUnchanged) {
    tree.write_file("drive_S/DOCS/NOTE.TXT", "note");
    start();
    ASSERT_EQ(queue_path("S:\\DOCS\\NOTE.TXT"), 0);
    ASSERT_EQ(queue_path("docs\\note.txt"), 0);  // no drive: the first share
    EXPECT_TRUE(printed_is("note\x0C" "note\x0C"));
    EXPECT_EQ(tree.read_file("drive_S/DOCS/NOTE.TXT"), "note");
}

TEST_F(nonspooled_test, QueueEntryCarriesThePath) {
    gate_printer(1, "lpt1.out");
    tree.write_file("drive_S/A.TXT", "a");
    start();
    ASSERT_EQ(queue_path("S:\\A.TXT"), 0);
    ASSERT_EQ(queue_path("S:\\A.TXT"), 0);
    ASSERT_TRUE(eventually([&] { return eng->queue(1)[0].state == "printing"; }));
    auto list = waiting(ws1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0][0], 0xFF);
    EXPECT_EQ(list[0][1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[0][2])), "S:\\A.TXT");
    open_gate();
}

TEST_F(nonspooled_test, PathsOutsideTheSharesAreRefusedAndNeverQueued) {
    tree.write_file("outside.txt", "secret");
    std::filesystem::create_symlink(tree.path("outside.txt"), tree.path("drive_S/LINK.TXT"));
    tree.write_file("drive_S/SUB/IN.TXT", "in");
    start();
    struct row {
        std::string path;
        std::uint16_t code;
    } rows[] = {
        {"S:\\..\\outside.txt", 0x27},
        {"S:\\SUB\\..\\..\\outside.txt", 0x27},
        {"/etc/passwd", 0x2E},
        {"S:\\LINK.TXT", 0x27},
        {"C:\\outside.txt", 0x2E},
        {"S:\\NOPE\\IN.TXT", 0x2E},
        {"S:\\SUB", 0x27},
        {"S:\\*.TXT", 0x27},
        {"S:\\LPT1", 0x27},
        {"S:\\ABCDEFGHIJKLM", 0x16},
        {"", 0x16},
    };
    for (const auto& r : rows) EXPECT_EQ(code_of(queue_path(r.path)), r.code) << r.path;
    EXPECT_TRUE(eng->queue(1).empty());
    EXPECT_EQ(printed(), "");
}

// A link inside the share is queued as the file it names, and the superstation is asked about
// that file; a link out of the share is refused before anyone is asked.
TEST_F(nonspooled_test, ALinkIsQueuedAsTheFileItNamesInsideTheShare) {
    tree.write_file("drive_S/PAY/MAY.TXT", "may");
    tree.write_file("outside.txt", "secret");
    auto s = tree.drive('S');
    std::filesystem::create_directory(s / "PUB");
    std::filesystem::create_symlink("../PAY/MAY.TXT", s / "PUB" / "LINK.TXT");
    std::filesystem::create_symlink("../PAY", s / "PUB" / "SUB");
    std::filesystem::create_symlink("../../outside.txt", s / "PUB" / "OUT.TXT");
    std::vector<std::string> asked;
    cfg.plain_file_access = [&](const origin&, const platform::real_name& name) {
        asked.push_back(name.dos_path);
        return std::uint16_t{0};
    };
    gate_printer(1, "lpt1.out");
    start();
    EXPECT_EQ(queue_path("S:\\PUB\\LINK.TXT"), 0);
    EXPECT_EQ(queue_path("s:\\pub\\sub\\may.txt"), 0);
    EXPECT_EQ(code_of(queue_path("S:\\PUB\\OUT.TXT")), 0x27);
    EXPECT_EQ(asked, (std::vector<std::string>{"S:\\PAY\\MAY.TXT", "S:\\PAY\\MAY.TXT"}));
    ASSERT_TRUE(eventually([&] { return eng->queue(1).size() == 2; }));
    for (const auto& j : eng->queue(1)) EXPECT_EQ(j.name, "S:\\PAY\\MAY.TXT");
    open_gate();
    EXPECT_TRUE(
        printed_is("may\x0C"
                   "may\x0C"));
}

// What was decided on is what is printed: a link put in the queued file's place before it
// prints is not followed, and a swap during the decision opens nothing.
TEST_F(nonspooled_test, AFileSwappedForALinkAfterItsDecisionIsNeverPrinted) {
    tree.write_file("drive_S/FIRST.TXT", "first");
    tree.write_file("drive_S/A.TXT", "public");
    tree.write_file("drive_S/PAY.TXT", "payroll");
    auto s = tree.drive('S');
    gate_printer(1, "lpt1.out");
    bool swap_now = false;
    cfg.plain_file_access = [&](const origin&, const platform::real_name&) {
        if (swap_now) {
            std::filesystem::rename(s / "B.TXT", s / "B.OLD");
            std::filesystem::create_symlink("PAY.TXT", s / "B.TXT");
        }
        return std::uint16_t{0};
    };
    start();
    ASSERT_EQ(queue_path("S:\\FIRST.TXT"), 0);
    ASSERT_TRUE(eventually([&] { return eng->queue(1)[0].state == "printing"; }));
    ASSERT_EQ(queue_path("S:\\A.TXT"), 0);
    std::filesystem::rename(s / "A.TXT", s / "A.OLD");
    std::filesystem::create_symlink("PAY.TXT", s / "A.TXT");
    tree.write_file("drive_S/B.TXT", "public");
    swap_now = true;
    EXPECT_EQ(code_of(queue_path("S:\\B.TXT")), 0x27)
        << "opened through what was decided on, or not at all";
    open_gate();
    ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); }));
    EXPECT_EQ(printed(), "first\x0C");
}

}  // namespace
}  // namespace velna::spool::testing
