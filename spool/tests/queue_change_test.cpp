// The interactive queue change: the list and its lines, paging and selection, and the four
// changes with their prompts, refusals and refetches.
#include "spool/queue_line.h"
#include "spool/tests/screen_fixture.h"

namespace spool::testing {
namespace {

std::vector<std::uint8_t> job_bytes(const std::string& fcb, std::uint16_t id,
                                    const std::string& text = "", int printed_day = 0) {
    auto e = spool_file_bytes("ALICE", fcb, 5, 1, 3, printed_day, printed_day ? 2 : 0, 104);
    e[30] = 1;
    e[37] = static_cast<std::uint8_t>(id & 0xFF);
    e[38] = static_cast<std::uint8_t>(id >> 8);
    std::copy(text.begin(), text.end(), e.begin() + 40);
    return e;
}

std::vector<std::uint8_t> non_spooled_bytes(const std::string& path, std::uint16_t id,
                                            int lpt = 1) {
    std::vector<std::uint8_t> e(104, 0);
    e[0] = 0xFF;
    e[1] = static_cast<std::uint8_t>(lpt);
    std::copy(path.begin(), path.end(), e.begin() + 2);
    e[37] = static_cast<std::uint8_t>(id & 0xFF);
    e[38] = static_cast<std::uint8_t>(id >> 8);
    return e;
}

// Every test here runs at each of spool_clocks.
struct QueueChange : spool_screens_at {
    list_engine queue;
    int fetches = 0;
    int refusal = 0;  // error word for Q requests

    QueueChange() {
        velna.engine = [this](std::vector<std::uint8_t>& b) {
            if (b[0] == 8) {
                if (b[13] == 1) ++fetches;
                return queue(b);
            }
            return refusal;
        };
    }
    void jobs(int n) {
        queue.entries.clear();
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "JOB%-5dTXT", i + 1);
            queue.entries.push_back(job_bytes(name, static_cast<std::uint16_t>(0x100 + i)));
        }
    }
    std::vector<std::uint8_t> only_request() {
        auto r = requests();
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? std::vector<std::uint8_t>(100) : r[0];
    }
};
INSTANTIATE_TEST_SUITE_P(Clocks, QueueChange, ::testing::ValuesIn(spool_clocks), clock_name);

TEST_P(QueueChange, TheListOfThreeJobs) {
    jobs(3);
    press({k::f6});
    run_until_keys_end();
    EXPECT_EQ(row(4).substr(0, 67),
              (centred("Interactive Queue Change Function") + std::string(80, ' ')).substr(0, 67));
    EXPECT_EQ(row(4).substr(67, 4), "LPT1");
    EXPECT_EQ(row(5).substr(0, 59), centred("Spooled Files at NODE SERVER1        "));
    EXPECT_EQ(row_trimmed(6),
              "File         Created Q/LPTn RT USER     Description/Path(Non-spooled file)");
    for (int c : {0, 11, 13, 19, 21, 26, 28, 29, 31, 38, 40, 79}) EXPECT_EQ(ch(7, c), 0xCD) << c;
    for (int c : {12, 20, 27, 30, 39}) EXPECT_EQ(ch(7, c), ' ') << c;
    EXPECT_EQ(attr(7, 0), 0x14);
    EXPECT_EQ(row_trimmed(8), "JOB1    .TXT 05 Jan   01/1  03 ALICE");
    EXPECT_EQ(row_trimmed(9), "JOB2    .TXT 05 Jan   02/1  03 ALICE");
    EXPECT_EQ(row_trimmed(10), "JOB3    .TXT 05 Jan   03/1  03 ALICE");
    EXPECT_EQ(attr(8, 0), 0x74);
    EXPECT_EQ(attr(8, 13), 0x17);
    EXPECT_EQ(attr(9, 0), 0x17);
    EXPECT_EQ(row_trimmed(21), centred("Please Select File and Enter Function"));
    EXPECT_EQ(row_trimmed(24), "F1=QFIL F2=DQUE F3=HELP F4=QUIT F5=BACK F6=SWCH F7=TEST");
    EXPECT_EQ(ch(20, 70), 0xCD);
    EXPECT_EQ(ch(20, 75), 0xCD);
    EXPECT_FALSE(cursor_visible());
}

TEST(QueueLine, Columns) {
    std::string long_text(45, 'd');
    struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int position;
        bool full;
        std::string file, rest;
        bool more;
    } cases[] = {
        {"queued fifth", job_bytes("A       TXT", 1, "hello"), 5, true, "A       .TXT",
         "05 Jan   05/1  03 ALICE    hello", false},
        {"position 123", job_bytes("A       TXT", 1), 123, true, "A       .TXT",
         "05 Jan  123/1  03 ALICE    ", false},
        {"printed on 9 February", job_bytes("A          ", 1, "", 9), 1, true, "A           ",
         "05 Jan  09 Feb 03 ALICE    ", false},
        {"long description cut", job_bytes("A       TXT", 1, long_text), 1, true, "A       .TXT",
         "05 Jan   01/1  03 ALICE    " + std::string(39, 'd'), true},
        {"description view", job_bytes("A       TXT", 1, long_text), 1, false, "A       .TXT",
         long_text, false},
        {"non-spooled", non_spooled_bytes("C:\\DOCS\\LETTER.TXT", 1, 2), 7, true, "LETTER.TXT  ",
         "         07/2              C:\\DOCS\\LETTER.TXT", false},
        {"non-spooled, description view", non_spooled_bytes("C:LETTER.TXT", 1), 7, false,
         "LETTER.TXT  ", "C:LETTER.TXT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = read_queue_entry(c.bytes);
        auto line = format_queue_line(e, c.position, c.full);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.rest, c.rest);
        EXPECT_EQ(line.more, c.more);
    }
    auto retained = job_bytes("A       TXT", 1);
    retained[29] = 150;
    EXPECT_EQ(format_queue_line(read_queue_entry(retained), 1, true).rest.substr(28 - 13, 2), "99");
}

TEST_P(QueueChange, ALongDescriptionShowsTheBlinkingMark) {
    queue.entries = {job_bytes("A       TXT", 1, std::string(50, 'x'))};
    press({k::f6});
    run_until_keys_end();
    EXPECT_EQ(ch(8, 79), '+');
    EXPECT_EQ(attr(8, 79), 0x9F);
    EXPECT_EQ(ch(8, 78), 'x');
}

TEST_P(QueueChange, RequeueTheSecondJobToTheTop) {
    jobs(3);
    press({k::f6, k::down, k::f1});
    run_until_keys_end();
    std::string prompt = "'JOB2    .TXT' will be queued. Enter a queue location (F5=BACK) ";
    EXPECT_EQ(row_trimmed(23), prompt.substr(0, prompt.size() - 1));
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(cursor_col(), static_cast<int>(prompt.size()));
    EXPECT_EQ(attr(23, static_cast<int>(prompt.size())), 0x74);

    restart();
    fetches = 0;
    press({k::f6, k::down, k::f1});
    type("1");
    press({k::enter});
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "JOB2    TXT");
    EXPECT_EQ(b[13], 1);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(u16_at(b, 16), 3);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 18, b.begin() + 21),
              (std::vector<std::uint8_t>{3, 0x01, 0x01}));
    EXPECT_EQ(row_trimmed(23), centred("'JOB2    .TXT' has been queued. Queue location is 1"));
    EXPECT_EQ(fetches, 2);  // the list is fetched again, the first entry selected
    EXPECT_EQ(attr(8, 0), 0x74);
    EXPECT_EQ(attr(9, 0), 0x17);
}

TEST_P(QueueChange, QueueLocationsOutsideOneTo255AreRefusedUnsent) {
    for (const char* digits : {"", "0", "256", "000"}) {
        SCOPED_TRACE(digits);
        restart();
        jobs(2);
        press({k::f6, k::f1});
        type(digits);
        press({k::enter});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(23), centred("Invalid queue location"));
        EXPECT_EQ(beeps(), 1);
        EXPECT_TRUE(requests().empty());
    }
    restart();
    jobs(2);
    press({k::f6, k::f1});
    type("2551");  // the fourth digit does not fit
    press({k::enter});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(only_request()[13], 255);
}

TEST_P(QueueChange, DequeueSwitchAndTestPrint) {
    const struct {
        const char* what;
        std::uint16_t key;
        const char* digits;
        std::vector<std::uint8_t> text;
        int flags;
        const char* message;
    } cases[] = {
        {"dequeue",
         k::f2,
         nullptr,
         {3, 0x01, 0x01},
         0,
         "'JOB2    .TXT' has been removed from print queue"},
        {"switch",
         k::f6,
         "3",
         {3, 0x01, 0x01, 1, 3, 0},
         2,
         "'JOB2    .TXT' has been switched on LPT3"},
        {"test print",
         k::f7,
         "300",
         {3, 0x01, 0x01, 2, 0x2C, 0x01},
         2,
         "'JOB2    .TXT' queued for printing. Test print 300 bytes"},
        {"test print past 16 bits",
         k::f7,
         "70000",
         {3, 0x01, 0x01, 2, 0x70, 0x11},
         2,
         "'JOB2    .TXT' queued for printing. Test print 4464 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        velna.sent.clear();
        jobs(3);
        press({k::f6, k::down, c.key});
        if (c.digits) {
            type(c.digits);
            press({k::enter});
        }
        run_until_keys_end();
        auto b = only_request();
        EXPECT_EQ(b[13], c.flags);
        EXPECT_EQ(u16_at(b, 16), c.text.size());
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 18,
                                            b.begin() + 18 + static_cast<long>(c.text.size())),
                  c.text);
        EXPECT_EQ(row_trimmed(23), centred(c.message));
        EXPECT_EQ(beeps(), 0);
    }
}

TEST_P(QueueChange, SwitchNeedsADigitOneToThree) {
    for (const char* digits : {"", "0", "4"}) {
        restart();
        velna.sent.clear();
        jobs(1);
        press({k::f6, k::f6});
        type(digits);
        press({k::enter});
        run_until_keys_end();
        EXPECT_EQ(row_trimmed(23), centred("Invalid LPT device number")) << digits;
        EXPECT_TRUE(requests().empty());
    }
}

TEST_P(QueueChange, F5AtAPromptSendsNothingAndTheListStays) {
    jobs(2);
    press({k::f6, k::f1, key_for_char('1'), k::f5, k::down});
    run_until_keys_end();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(row_trimmed(23), "");
    EXPECT_EQ(attr(9, 0), 0x74);
}

TEST_P(QueueChange, ARefusedChangeShowsVelnasTextAndKeepsTheList) {
    jobs(2);
    refusal = 0x1300;
    press({k::f6, k::down, k::f2});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(23), centred("ITEM NOT FOUND"));
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(attr(9, 0), 0x74);  // still the second selected
}

TEST_P(QueueChange, NonSpooledJobsCannotBeTestPrintedButCanBeRequeued) {
    queue.entries = {non_spooled_bytes("C:\\DOCS\\LETTER.TXT", 7)};
    press({k::f6, k::f7});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(requests().empty());
    restart();
    press({k::f6, k::f1});
    type("2");
    press({k::enter});
    run_until_keys_end();
    auto b = only_request();
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "LETTER  TXT");
    EXPECT_EQ(row_trimmed(23), centred("'LETTER.TXT' has been queued. Queue location is 2"));
}

TEST_P(QueueChange, PagingAndSelection) {
    jobs(13);
    press({k::f6, k::pgdn});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(8).substr(0, 12), "JOB13   .TXT");
    EXPECT_EQ(row(8).substr(21, 5), " 13/1");
    EXPECT_EQ(row_trimmed(9), "");
    EXPECT_EQ(row(20).substr(70, 4), "PgUp");
    EXPECT_EQ(ch(20, 75), 0xCD);
    restart();
    press({k::f6});
    run_until_keys_end();
    EXPECT_EQ(row(20).substr(75, 4), "PgDn");
    EXPECT_EQ(ch(20, 70), 0xCD);

    const struct {
        const char* what;
        int count;
        std::vector<std::uint16_t> keys;
        int selected_row, beeps;
    } cases[] = {
        {"12 entries: PgDn beeps", 12, {k::pgdn}, 8, 1},
        {"PgUp on the first page beeps", 13, {k::pgup}, 8, 1},
        {"PgDn then PgUp: the first page, its first entry", 13, {k::pgdn, k::pgup}, 8, 0},
        {"Up on the first line: the page's last", 13, {k::up}, 19, 0},
        {"Up on a short page: the last entry", 13, {k::pgdn, k::up}, 8, 0},
        {"Up on a list of three: the third", 3, {k::up}, 10, 0},
        {"Down past the page's last: its first", 13, std::vector<std::uint16_t>(12, k::down), 8, 0},
        {"Down past the last entry: the first", 3, {k::down, k::down, k::down}, 8, 0},
        {"Right: description view, selection kept", 3, {k::down, k::right}, 9, 0},
        {"Left in the full view beeps", 3, {k::left}, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        jobs(c.count);
        press({k::f6});
        for (auto key : c.keys) display().push_key(key);
        run_until_keys_end();
        EXPECT_EQ(attr(c.selected_row, 0), 0x74);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

TEST_P(QueueChange, DescriptionView) {
    queue.entries = {job_bytes("A       TXT", 1, "Quarterly report")};
    press({k::f6, k::right});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(6), "File         Description/Path(Non-spooled file)");
    EXPECT_EQ(row_trimmed(8), "A       .TXT Quarterly report");
    for (int c : {0, 11, 13, 79}) EXPECT_EQ(ch(7, c), 0xCD);
    EXPECT_EQ(ch(7, 12), ' ');
    restart();
    press({k::f6, k::right, k::left});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(8), "A       .TXT 05 Jan   01/1  03 ALICE    Quarterly report");
}

TEST_P(QueueChange, AnEmptyQueueRefusesEveryJobKeyButHelpAndBackWork) {
    press({k::f6, k::f1, k::f2, k::f6, k::f7, k::pgup, k::pgdn, k::up, k::down, k::right, k::left,
           k::f8});
    run_until_keys_end();
    EXPECT_EQ(beeps(), 11);
    EXPECT_TRUE(requests().empty());
    restart();
    press({k::f6, k::f3});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("Interactive Queue Change Function Help"));
    restart();
    fetches = 0;
    press({k::f6, k::f3, k::f5, k::f5});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(4), centred("VELNA Print Spool Maintenance Program"));
    EXPECT_EQ(fetches, 2);
}

TEST_P(QueueChange, DeviceKeysChooseAnotherPrinterAndFetchItsQueue) {
    velna.nodes = {"SERVER1", "SERVER2"};
    velna.mounted["SERVER2"] = {{'2', '1'}, {'3', '2'}};
    velna.answering["SERVER2"] = 0;
    jobs(1);
    press({k::f6});
    run_until_keys_end();
    EXPECT_EQ(row(24).substr(56), "F8=LPT1 F9=LPT2 F10=LPT3");
    restart();
    velna.sent.clear();
    press({k::f6, k::f10});
    run_until_keys_end();
    EXPECT_EQ(row(4).substr(67, 4), "LPT3");
    EXPECT_EQ(row(5).substr(0, 59), centred("Spooled Files at NODE SERVER2        "));
    EXPECT_EQ(velna.sent.back()[15], 3);
    EXPECT_EQ(beeps(), 0);

    velna.mounted["SERVER2"] = {{'2', '1'}};
    restart();
    press({k::f6, k::f10, k::f9});
    run_until_keys_end();
    EXPECT_EQ(row(24).substr(56, 17), "F8=LPT1 F9=LPT2  ");
    EXPECT_EQ(row(4).substr(67, 4), "LPT2");
    EXPECT_EQ(beeps(), 1);
}

TEST_P(QueueChange, AFailedFetchShowsItsErrorAndAnEmptyList) {
    velna.engine = [](std::vector<std::uint8_t>&) { return 0x2A00; };
    press({k::f6});
    run_until_keys_end();
    EXPECT_EQ(row_trimmed(23), centred("PRINT QUE IS FULL OR CORRUPTED"));
    EXPECT_EQ(row_trimmed(8), "");
    EXPECT_EQ(beeps(), 1);
}

}  // namespace
}  // namespace spool::testing
