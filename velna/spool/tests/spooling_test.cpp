// Spooling: initiate, captured output, terminate, what reaches the printer, names, refusals.
#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

TEST_F(spool_test, InitiatedFilePrintsIdPageDataAndFormFeed) {
    start();
    // Flag 0x40 asks for the ID page. Flag 0x04 asks for a notice when the job is done and changes
    // nothing on paper.
    spool(ws1, {.name = "REPORT.PRN", .flags = 0x44}, "hello\r\n");
    // The ID page ends in a form feed of its own and the data in another. With no text set,
    // nothing stands between the NODE line and the first form feed.
    EXPECT_TRUE(printed_is("*** VELNA SPOOL ***\r\n"
                           "USER    CLERK   \r\n"
                           "FILE    REPORT  .PRN\r\n"
                           "NODE    WS1\r\n"
                           "\x0C"
                           "hello\r\n\x0C"))
        << printed();
}

TEST_F(spool_test, TextPrecedesDataAndNoFormFeedWhenRefused) {
    start();
    bytes text = to_bytes("HELLO WORLD");
    // Zeros fill the text up to the 64 bytes of its field; the expected output shows that this
    // padding is not printed.
    text.resize(64, 0);
    // Flag 0x20 suppresses the closing form feed. Flag 0x01 asks for a start notice, which does
    // not hold the job back.
    spool(ws1, {.flags = 0x21, .days = 7, .text = text}, "ABC");
    EXPECT_TRUE(printed_is("HELLO WORLDABC")) << printed();
}

TEST_F(spool_test, IdPageShowsDescriptionWithControlBytesAsDots) {
    start();
    bytes text = {'A', 0x1B, 'B', 0, 'C'};
    text.resize(64, 0);
    spool(ws1, {.name = "X", .flags = 0x44, .text = text}, "d");
    // The ID page shows the text up to its first zero byte, with 0x1B as a dot, hence A.B; the
    // text ahead of the data keeps both bytes raw. The literal is split after \x1B because the B
    // would be read as one more hex digit, and the length 5 keeps the zero inside the string.
    std::string want = std::string("*** VELNA SPOOL ***\r\nUSER    CLERK   \r\nFILE    X           \r\n") +
                       "NODE    WS1\r\nA.B\r\n\x0C" + std::string("A\x1B" "B\0C", 5) + "d\x0C";
    EXPECT_TRUE(printed_is(want)) << printed();
}

TEST_F(spool_test, DefaultNamesTakeTheLowestFreeNumber) {
    start();
    // Flag 0x08 stores a file without printing it at terminate, so no queued job makes the delete
    // below fail.
    for (int i = 0; i < 3; ++i) spool(ws1, {.flags = 0x08, .days = 99}, "x");
    ASSERT_EQ(send({.code = 3, .name = "PRNT--02", .text = to_bytes("CLERK   ")}), 0);
    spool(ws1, {.flags = 0x08, .days = 99}, "y");
    std::vector<std::string> names;
    for (auto& e : files(ws1)) names.push_back(entry_name(e));
    // The new file takes the freed number 02 but is listed last, so the report does not sort by
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"PRNT--01   ", "PRNT--03   ", "PRNT--02   "}));
}

TEST_F(spool_test, NoDefaultNameLeftIsNoMoreFiles) {
    start();
    // Uses up the numbers 01 to 99, so the next initiate without a name finds none free.
    for (int i = 0; i < 99; ++i) spool(ws1, {.flags = 0x08, .days = 99}, "x");
    EXPECT_EQ(code_of(send({.code = 0})), 0x28);
    // Other users have names of their own.
    EXPECT_EQ(send(boss, {.code = 0}), 0);
}

TEST_F(spool_test, RefusalsCarryTheirCodes) {
    start();
    // This file stays open through the whole table: the second initiate and the delete of an open
    // file depend on it. The bad name and the long text come from ws2, so that the open file
    // cannot be the cause of their refusal.
    ASSERT_EQ(send({.code = 0, .name = "A.TXT"}), 0);
    struct row {
        const char* what;
        origin o;
        request_args r;
        std::uint16_t code;
    } rows[] = {
        {"second initiate", ws1, {.code = 0, .name = "B.TXT"}, 0x18},
        {"delete missing", ws1, {.code = 3, .name = "NONE.TXT", .text = to_bytes("CLERK   ")}, 0x27},
        {"print missing", ws1, {.code = 4, .name = "NONE.TXT", .flags = 0, .text = to_bytes("CLERK   ")}, 0x27},
        {"delete the open file", ws1, {.code = 3, .name = "A.TXT", .text = to_bytes("CLERK   ")}, 0x24},
        {"unknown code", ws1, {.code = 10}, 0x16},
        {"bad name", ws2, {.code = 0, .name = "A*B"}, 0x16},
        {"text over 64", ws2, {.code = 0, .text = bytes(65, 'x')}, 0x16},
        {"no printer", {"WS1", "CLERK", 3}, {.code = 0}, 0x23},
    };
    for (const auto& r : rows) EXPECT_EQ(code_of(send(r.o, r.r)), r.code) << r.what;
}

TEST_F(spool_test, ErrorWordsCarryFFhLow) {
    start();
    // Compares the whole word rather than code_of: 0x27 in the high byte, FFh in the low one.
    EXPECT_EQ(send({.code = 3, .name = "NONE.TXT"}), 0x27FF);
}

TEST_F(spool_test, AbortAndTerminateIgnoreByteThirteen) {
    start();
    ASSERT_EQ(send({.code = 0, .name = "A.TXT"}), 0);
    print(ws1, "abc");
    // The screens send the character '4' there.
    ASSERT_EQ(send({.code = 2, .flags = 0x34}), 0);
    // Read as flags, 0x34 contains 0x20 and would drop the form feed, so the form feed here proves
    // that terminate ignored the byte.
    EXPECT_TRUE(printed_is("abc\x0C"));
}

TEST_F(spool_test, TerminateWithNothingOpenQueuesNothingAndEmptyFileIsDiscarded) {
    start();
    EXPECT_EQ(send({.code = 2}), 0);
    ASSERT_EQ(send({.code = 0, .name = "EMPTY.TXT"}), 0);
    // Terminate succeeds on a file without data, yet leaves neither a stored file nor a job
    // behind.
    EXPECT_EQ(send({.code = 2}), 0);
    EXPECT_TRUE(files(ws1).empty());
    EXPECT_TRUE(waiting(ws1).empty());
    EXPECT_TRUE(eng->queue(1).empty());
}

TEST_F(spool_test, WithoutSpoolDirectoryEveryRequestIsRefused) {
    cfg.spool_dir.clear();
    start();
    EXPECT_EQ(code_of(send({.code = 0})), 0x22);
    std::uint64_t id = 0;
    // Printing without an initiate needs the directory too, so opening a capture gets the same
    // code.
    EXPECT_EQ(code_of(eng->capture_open(ws1, id)), 0x22);
}

TEST_F(spool_test, PrintingWithoutInitiateSpoolsAutomaticallyUntilThePortCloses) {
    start();
    std::uint64_t id = open_capture(ws1);
    put(id, "one ");
    put(id, "two");
    // Until the port closes, the automatic file is neither reported nor queued, although two
    // writes have already arrived.
    EXPECT_TRUE(files(ws1).empty());
    EXPECT_TRUE(eng->queue(1).empty());
    ASSERT_EQ(eng->capture_end(id), 0);
    EXPECT_TRUE(printed_is("one two\x0C"));
    auto f = files(ws1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(entry_name(f[0]), "PRNT--01   ");
}

TEST_F(spool_test, AutomaticFileTakesTheTemplate) {
    start();
    bytes text = to_bytes("HDR:");
    text.resize(64, 0);
    // Code 6 sets the name, flags, retention and text that the next automatic file takes; it opens
    // no file itself.
    ASSERT_EQ(send({.code = 6, .name = "AUTO.LST", .flags = 0x20, .days = 0xFF, .text = text}), 0);
    print(ws1, "body");
    EXPECT_TRUE(printed_is("HDR:body"));
    auto f = files(ws1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(entry_name(f[0]), "AUTO    LST");
    EXPECT_EQ(f[0][29], 0xFF);
}

TEST_F(spool_test, CloseOfThePortLeavesAnInitiatedFileOpen) {
    start();
    // Flag 0x20 leaves out the form feed. Had the first close ended the file, "second" would have
    // gone to an automatic file and ended in a form feed.
    ASSERT_EQ(send({.code = 0, .name = "KEEP.TXT", .flags = 0x24}), 0);
    print(ws1, "first ");
    print(ws1, "second");
    ASSERT_EQ(send({.code = 2}), 0);
    EXPECT_TRUE(printed_is("first second"));
}

TEST_F(spool_test, TwoNodesOnOnePrinterPrintTwoWholeFiles) {
    start();
    std::uint64_t a = open_capture(ws1), b = open_capture(ws2);
    for (int i = 0; i < 50; ++i) {
        put(a, "A");
        put(b, "B");
    }
    // The writes were interleaved, but a file is queued when its capture ends, so ending b first
    // puts the B file ahead of the A file.
    ASSERT_EQ(eng->capture_end(b), 0);
    ASSERT_EQ(eng->capture_end(a), 0);
    EXPECT_TRUE(printed_is(std::string(50, 'B') + "\x0C" + std::string(50, 'A') + "\x0C")) << printed();
}

}  // namespace
}  // namespace velna::spool::testing

namespace velna::spool::testing {
namespace {

TEST_F(spool_test, ConcurrentProgramsEachPrintWholeFiles) {
    start();
    constexpr int programs = 4, jobs = 15;
    std::vector<std::thread> threads;
    for (int p = 0; p < programs; ++p) {
        threads.emplace_back([&, p] {
            origin o{"WS" + std::to_string(p), "U" + std::to_string(p), 1};
            std::string line(100, static_cast<char>('a' + p));
            for (int j = 0; j < jobs; ++j) {
                std::uint64_t id = 0;
                eng->capture_open(o, id);
                for (int k = 0; k < 5; ++k) eng->capture_write(id, to_bytes(line));
                eng->capture_end(id);
                // A report request between the captures makes requests compete with writes and
                // printing for the engine.
                bytes b = block_of({.code = 5, .room = 1500});
                eng->request(o, b);
            }
        });
    }
    for (auto& t : threads) t.join();
    // A job is 5 lines of 100 bytes and a form feed, 501 bytes; 4 programs with 15 jobs make 60 *
    // 501 = 30060.
    std::size_t want = static_cast<std::size_t>(programs * jobs) * 501;
    ASSERT_TRUE(eventually([&] { return printed().size() >= want; })) << printed().size();
    std::string out = printed();
    ASSERT_EQ(out.size(), want);
    // Jobs may come out in any order, but a slice of 501 bytes must hold a single program's
    // letter, or two files were mixed.
    for (std::size_t at = 0; at < out.size(); at += 501) {
        EXPECT_EQ(out.substr(at, 500), std::string(500, out[at])) << at;
        EXPECT_EQ(out[at + 500], '\x0C');
    }
}

}  // namespace
}  // namespace velna::spool::testing
