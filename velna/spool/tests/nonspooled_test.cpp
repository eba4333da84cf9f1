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

}  // namespace
}  // namespace velna::spool::testing
