// Command-line mode against a stand-in VELNA: the line's fields, the block sent for them,
// the report and the outcome on standard output with the exit status.
#include "spool/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "spool/program.h"
#include "spool/tests/fake_velna.h"
#include "spool/tests/spool_clocks.h"

namespace {

using spool::testing::fake_velna;
using spool::testing::list_engine;
using spool::testing::spool_file_bytes;
using spool::testing::u16_at;

const std::string executed = "Your request has been executed";

// Every test here runs at each of spool_clocks.
struct CommandLine : ::testing::TestWithParam<spool::testing::spool_clock> {
    fake_velna velna;
    platform::dos_clock clock{
        "", [at = GetParam().at] { return std::chrono::system_clock::from_time_t(at); }};
    spool::vnspool s{velna, clock};
    const std::string today = "Jan 5, " + std::to_string(GetParam().year);

    void SetUp() override { velna.mount_lpt1_at_server1(); }

    // vnspool with these arguments, from the start-up on.
    int run(std::vector<std::string> args) {
        std::vector<const char*> argv{"vnspool"};
        for (const auto& a : args) argv.push_back(a.c_str());
        s.out.clear();
        velna.sent.clear();
        return spool::start_vnspool(s, static_cast<int>(argv.size()), argv.data()).value_or(-1);
    }
    const std::vector<std::uint8_t>& only_block() {
        EXPECT_EQ(velna.sent.size(), 1u);
        return velna.sent.at(0);
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, CommandLine, ::testing::ValuesIn(spool::testing::spool_clocks),
                         spool::testing::clock_name);

TEST_P(CommandLine, BlanksAndCommasSeparateAlike) {
    EXPECT_EQ(run({"LPT1", "T"}), 0);
    EXPECT_EQ(s.out, executed);
    auto blank_form = only_block();
    EXPECT_EQ(run({"LPT1,T"}), 0);
    EXPECT_EQ(s.out, executed);
    EXPECT_EQ(only_block(), blank_form);
    EXPECT_EQ(blank_form[0], 2);
    EXPECT_EQ(blank_form[13], '4');
    EXPECT_EQ(blank_form[15], 1);
    EXPECT_EQ(u16_at(blank_form, 16), 0);
    EXPECT_EQ(run({"lpt1,t"}), 0);
    EXPECT_EQ(only_block(), blank_form);
    EXPECT_EQ(run({" LPT1 ,\tT "}), 0);  // white space inside an argument goes too
    EXPECT_EQ(only_block(), blank_form);
}

TEST_P(CommandLine, InitiateWithEveryField) {
    ASSERT_EQ(run({"LPT1,I,,1,07,Y,N,0050,HELLO,WORLD"}), 0);
    EXPECT_EQ(s.out, executed);
    const auto& b = only_block();
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), std::string("\0\0         ", 11));
    EXPECT_EQ(b[13], 0x01 | 0x40 | 0x20);
    EXPECT_EQ(b[14], 7);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(u16_at(b, 16), 0x8040);
    EXPECT_EQ(u16_at(b, 18), 50);
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 31), "HELLO WORLD");
    for (std::size_t i = 31; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;

    // Blanks between words are field separators; the text keeps its case.
    ASSERT_EQ(run({"LPT1,i,report.prn,4,00,y,y,0000,Hello", "world"}), 0);
    const auto& c = only_block();
    EXPECT_EQ(std::string(c.begin() + 2, c.begin() + 13), "REPORT  PRN");
    EXPECT_EQ(c[13], 0x04 | 0x40);
    EXPECT_EQ(u16_at(c, 16), 64);
    EXPECT_EQ(std::string(c.begin() + 18, c.begin() + 29), "Hello world");
}

TEST_P(CommandLine, DefaultsDaysAndTestCount) {
    const struct {
        const char* line;
        std::uint8_t days;
        std::uint16_t count;  // 0: none sent
    } cases[] = {
        {"LPT1,I", 0, 0},
        {"LPT1,I,,,5", 5, 0},
        {"LPT1,I,,,99", 0xFF, 0},
        {"LPT1,I,,,,,,120", 0, 120},
        {"LPT1,I,,,,,,0120", 0, 120},
        {"LPT1,I,,,,,,9999", 0, 9999},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run({c.line}), 0) << c.line << ": " << s.out;
        const auto& b = only_block();
        EXPECT_EQ(b[13], 0x04) << c.line;  // notice 4, page N, form feed Y
        EXPECT_EQ(b[14], c.days) << c.line;
        EXPECT_EQ(u16_at(b, 16), c.count ? 0x8000 : 0) << c.line;
        if (c.count) {
            EXPECT_EQ(u16_at(b, 18), c.count) << c.line;
        }
    }
}

TEST_P(CommandLine, PrintAndDeleteNameTheOwner) {
    ASSERT_EQ(run({"LPT1,P,CLERK\\REPORT.PRN,1A"}), 0);
    auto b = only_block();
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "REPORT  PRN");
    EXPECT_EQ(u16_at(b, 13), 26);
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), "CLERK   ");

    ASSERT_EQ(run({"LPT1,D,REPORT.PRN"}), 0);
    b = only_block();
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), "OPERATOR");

    // A drive stays with the file; an owner longer than 8 is cut.
    ASSERT_EQ(run({"LPT1,D,c:verylongowner\\x.prn"}), 0);
    b = only_block();
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "X       PRN");
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), "VERYLONG");

    // The block is read in hexadecimal up to the first other character; fields 5 to 8
    // mean nothing to P.
    const struct {
        const char* line;
        std::uint16_t block;
    } starts[] = {
        {"LPT1,P,REPORT.PRN", 0},
        {"LPT1,P,REPORT.PRN,1AZ", 0x1A},
        {"LPT1,P,REPORT.PRN,00010", 0x10},
        {"LPT1,P,REPORT.PRN,ffff,xyz,QQ,RR,99999", 0xFFFF},
    };
    for (const auto& c : starts) {
        ASSERT_EQ(run({c.line}), 0) << c.line << ": " << s.out;
        b = only_block();
        EXPECT_EQ(u16_at(b, 13), c.block) << c.line;
        EXPECT_EQ(b[15], 1) << c.line;
    }
}

TEST_P(CommandLine, NonSpooledFileByItsPath) {
    ASSERT_EQ(run({"LPT1,N,C:\\DATA\\REPORT.TXT"}), 0);
    auto b = only_block();
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[13], 0xFF);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), std::string("\0\0         ", 11));
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), "C:\\DATA\\REPORT.TXT");

    ASSERT_EQ(run({"LPT1,N,,,,,,,C:\\Data\\Report.txt"}), 0);
    b = only_block();
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), "C:\\Data\\Report.txt");

    EXPECT_EQ(run({"LPT1,N,C:\\DATA\\ABCDEFGHI.TXT"}), 1);
    EXPECT_EQ(s.out, "INVALID PARAMETER");
    EXPECT_EQ(run({"LPT1,N"}), 1);
    EXPECT_EQ(s.out, "File name must be specified");
}

TEST_P(CommandLine, RefusalsEndWithTheirTextAndStatus1) {
    const std::string name_49(49, 'A'), name_50(50, 'A');
    const std::string text_64(64, 'x'), text_65(65, 'x');
    const struct {
        std::string line;
        std::string text;
        bool sent;
    } cases[] = {
        {"PRN,T", "INVALID PARAMETER", false},
        {"LP", "INVALID PARAMETER", false},
        {"LPT4,T", "INVALID PARAMETER", false},
        {"LPT1", "INVALID PARAMETER", false},  // no letter
        {"LPT1,Z", "INVALID PARAMETER", false},
        {"LPT1,T," + name_50, "INVALID PARAMETER", false},
        {"LPT1,T," + name_49, executed, true},
        {"LPT1,I,,,123", "INVALID PARAMETER", false},
        {"LPT1,I,,,A", "INVALID PARAMETER", false},
        {"LPT1,I,,44", "INVALID PARAMETER", false},
        {"LPT1,I,,3", "INVALID PARAMETER", false},
        {"LPT1,I,,,,YES", "INVALID PARAMETER", false},
        {"LPT1,I,,,,,,10000", "INVALID PARAMETER", false},
        {"LPT1,I,,,,,,65537", "INVALID PARAMETER", false},
        {"LPT1,I,,,,,,-1", "INVALID PARAMETER", false},
        {"LPT1,I,,,,,,," + text_64, executed, true},
        {"LPT1,I,,,,,,," + text_65, "INVALID PARAMETER", false},
        {"LPT1,P,REPORT.PRN,10000", "INVALID PARAMETER", false},
        {"LPT1,P", "File name must be specified", false},
        {"LPT1,D,CLERK\\", "File name must be specified", false},
        {"LPT1,I,B:X", "Device * not shared", false},
    };
    for (const auto& c : cases) {
        int beeps = s.beeps;
        int status = run({c.line});
        EXPECT_EQ(s.out, c.text) << c.line;
        EXPECT_EQ(status, c.sent ? 0 : 1) << c.line;
        EXPECT_EQ(s.beeps, beeps + (c.sent ? 0 : 1)) << c.line;
        EXPECT_EQ(velna.sent.size(), c.sent ? 1u : 0u) << c.line;
    }
}

TEST_P(CommandLine, VelnaRefusalsAndNoDevice) {
    const struct {
        int word;
        const char* text;
    } cases[] = {
        {0x18FF, "CURRENTLY SPOOLING TO NAMED DEVICE"},
        {0x27FF, "FILE NOT FOUND ERROR"},
        {0x9C05, "UNKNOWN INTERNAL SYSTEM ERROR"},
    };
    for (const auto& c : cases) {
        velna.engine = [&](std::vector<std::uint8_t>&) { return c.word; };
        EXPECT_EQ(run({"LPT1,I"}), 1) << c.text;
        EXPECT_EQ(s.out, c.text);
    }
    // The LPT asked for need not be available, only some device.
    velna.engine = [](std::vector<std::uint8_t>&) { return 0; };
    EXPECT_EQ(run({"LPT2,T"}), 0);
    EXPECT_EQ(only_block()[15], 2);

    velna.answering.clear();
    EXPECT_EQ(run({"LPT1,T"}), 1);
    EXPECT_EQ(s.out, "DEVICE NOT MOUNTED");
    EXPECT_TRUE(velna.sent.empty());
}

TEST_P(CommandLine, ReportOfOwnSpoolFiles) {
    list_engine lists;
    lists.entry_size = 40;
    lists.first_continuation = 0;
    lists.entries = {
        spool_file_bytes("OPERATOR", "REPORT  PRN", 5, 1, 0, 5, 1),
        spool_file_bytes("OPERATOR", "README     ", 4, 12, 0xFF, 0, 0),
        spool_file_bytes("OPERATOR", "X       A  ", 31, 2, 150, 9, 11),
    };
    lists.entries.push_back(std::vector<std::uint8_t>(40, 0xFF));
    velna.engine = [&](std::vector<std::uint8_t>& b) { return lists(b); };
    ASSERT_EQ(run({"LPT1,R"}), 0);
    EXPECT_EQ(s.out, "***Spooled Files for OPERATOR at NODE SERVER1          " + today +
                         " ***\n"
                         "FILE         CREATED  PRINTED RETENTION (USER)\n\n"
                         "REPORT  .PRN  05 Jan   05 Jan     00\n"
                         "README        04 Dec              99\n"
                         "X       .A    31 Feb   09 Nov     99\n");
    EXPECT_EQ(velna.sent.at(0)[0], 5);
    EXPECT_EQ(velna.sent.at(0)[15], 1);  // own files only

    lists.entries.clear();
    velna.user = "CLERK";
    ASSERT_EQ(run({"LPT1,R"}), 0);
    EXPECT_EQ(s.out, "***Spooled Files for CLERK    at NODE SERVER1          " + today +
                         " ***\n"
                         "FILE         CREATED  PRINTED RETENTION (USER)\n\n"
                         "*** NO SPOOLED FILE ***\n");

    velna.engine = [](std::vector<std::uint8_t>&) { return 0x22FF; };
    EXPECT_EQ(run({"LPT1,R"}), 1);
    EXPECT_EQ(s.out, "SPOOL CNTRL FILE FAILURE");
}

TEST_P(CommandLine, StartUpChecksComeFirst) {
    velna.located = 0;
    EXPECT_EQ(run({"LPT1,T"}), 1);
    EXPECT_EQ(s.out, "VELNA Software must be loaded");
    velna.located = -1;
    EXPECT_EQ(run({"LPT1,T"}), 1);
    EXPECT_EQ(s.out, "VNSPOOL Not Supported with VNRDR");
    EXPECT_EQ(s.beeps, 2);
    EXPECT_TRUE(velna.sent.empty());

    velna.located = 0x0100;
    EXPECT_EQ(run({}), -1);  // no request: the screens go on
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.edition, 'F');
    EXPECT_EQ(std::string(s.user_id.begin(), s.user_id.end()), "OPERATOR");
}

}  // namespace
