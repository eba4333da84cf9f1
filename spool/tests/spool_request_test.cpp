// The spool request block: names in directory-entry form, the checks and their order, and
// every byte of the blocks that reach VELNA.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "spool/fcb_name.h"
#include "spool/messages.h"
#include "spool/program.h"
#include "spool/spool_request.h"
#include "spool/tests/fake_velna.h"

namespace {

using spool::spool_args;
using spool::testing::fake_velna;
using spool::testing::u16_at;

// Turns the fixed-size name into a string so that the cases can compare it with literals, blanks
// included.
std::string fcb(std::string_view name) {
    auto f = spool::fcb_name(name);
    return std::string(f.begin(), f.end());
}

// This is a view, not a copy: the string must outlive the spool_args that points at it, which is
// why the tests keep their texts in named locals.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FcbName, DirectoryEntryForm) {
    // A name without a dot runs on into the extension: of ABCDEFGHIJKLM the first eight letters
    // fill the name, IJK the extension, and LM is dropped. In A.B.C the second dot returns to the
    // first extension place, so C overwrites B.
    const struct {
        const char* name;
        const char* fcb;
    } cases[] = {
        {"REPORT.PRN", "REPORT  PRN"},
        {"ABCDEFGH.TXT", "ABCDEFGHTXT"},
        {"", "           "},
        {"              ", "           "},
        {".PRN", "        PRN"},
        {"A B", "A       B  "},      // a blank in the name part starts the extension
        {"A  .  B", "A       B  "},  // blanks after it are skipped
        {"ABCDEFG H", "ABCDEFG H  "},  // a blank from position 7 on is kept
        {"ABCDEFGHIJKLM", "ABCDEFGHIJK"},
        {"A.B.C", "A       C  "},  // every dot goes back to the extension
        {"REPORT.PRNX", "REPORT  PRN"},
    };
    for (const auto& c : cases) EXPECT_EQ(fcb(c.name), c.fcb) << '"' << c.name << '"';
}

TEST(FcbName, DisplayText) {
    EXPECT_EQ(spool::fcb_to_text(spool::fcb_name("REPORT.PRN")), "REPORT  .PRN");
    // Without an extension the dot becomes a blank too, so the text stays 12 characters wide and
    // list columns keep their alignment.
    EXPECT_EQ(spool::fcb_to_text(spool::fcb_name("README")), "README      ");
    EXPECT_EQ(spool::fcb_to_text(spool::fcb_name("A.B")), "A       .B  ");
}

// Submits requests through a vnspool wired to fake_velna, which keeps what was sent. The program
// is built from velna and clock, so both must stay declared before it.
struct SpoolSubmit : ::testing::Test {
    fake_velna velna;
    platform::dos_clock clock{""};
    spool::vnspool s{velna, clock};
    // Filled with 0xEE rather than zero, so that a byte the builder forgets to set shows up in the
    // comparisons.
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(100, 0xEE);

    void SetUp() override {
        // The second value is a bit mask of shared drives with bit 0 for A:, so 0x0005 is bits 0
        // and 2. LPT2 below is a known device that shares no drive.
        s.devices.by_lpt[1] = {"SERVER1        ", 0x0005};  // A: and C:
        s.devices.by_lpt[2] = {"SERVER1        ", 0x0000};
    }
    int submit(const spool_args& a) { return spool::spool_submit(s, a, block); }
    // Refers to the newest block sent. Calling back() with nothing sent is undefined, so the tests
    // first assert that submit returned 0.
    const std::vector<std::uint8_t>& last() { return velna.sent.back(); }
};

TEST_F(SpoolSubmit, InitiateWithDriveTestCountAndEveryOption) {
    std::string text = "HELLO";
    // Four decimal digits and a terminating NUL: the count is 120, checked below as a binary word.
    s.test_count_text = {'0', '1', '2', '0', '\0'};
    spool_args a;
    a.letter = 'I';
    a.lpt = 1;
    a.name = "a:abcdef.txt";
    a.queue = '1';
    a.notice = '1';
    a.days = "07";
    a.page = 'y';
    a.form_feed = 'n';
    a.text = bytes_of(text);
    // Longer than the five characters of text on purpose: the block must carry 64 bytes, with
    // zeros after HELLO.
    a.text_length = 64;
    ASSERT_EQ(submit(a), 0);
    ASSERT_EQ(velna.sent.size(), 1u);
    const auto& b = last();
    // The 18-byte header, the two-byte test count, then the text.
    ASSERT_EQ(b.size(), 18u + 2 + 64);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), "ABCDEF  TXT");
    // The low bits hold the notice as the number 1, not as its character, and page y sets 0x40.
    EXPECT_EQ(b[13], 0x01 | 0x40 | 0x20 | 0x80);
    EXPECT_EQ(b[14], 7);
    // The LPT number sits in the low bits and the drive, counted from A = 1, is multiplied by 16,
    // which gives 17 here.
    EXPECT_EQ(b[15], 1 + 16);  // drive A
    // The low part is the text length, 64. The 0x8000 bit says that a count word comes before the
    // text, and the length leaves out that word's two bytes.
    EXPECT_EQ(u16_at(b, 16), 0x8040);
    EXPECT_EQ(u16_at(b, 18), 120);
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 25), "HELLO");
    for (std::size_t i = 25; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(SpoolSubmit, DriveNotSharedNamesItAsTyped) {
    spool_args a;
    a.letter = 'I';
    a.lpt = 2;
    a.name = "a:abcdef.txt";
    EXPECT_EQ(submit(a), spool::msg::drive_not_shared);
    // The drive goes into the message in the case the user typed, not in capitals.
    EXPECT_EQ(s.substitution[0], "a:");
    a.lpt = 1;
    a.name = "q:x";  // past P: no mask can share it
    EXPECT_EQ(submit(a), spool::msg::drive_not_shared);
    // Both refusals must come before anything is sent.
    EXPECT_TRUE(velna.sent.empty());
}

TEST_F(SpoolSubmit, RefusalsInCheckOrder) {
    // The first path has a part of 8 + 1 + 3 = 12 characters, the longest accepted. The second
    // adds one letter to the name and is refused.
    std::string path_12 = "C:\\ABCDEFGH.TXT\\X";
    std::string thirteen = "C:\\ABCDEFGHI.TXT";
    const struct {
        const char* what;
        char letter;
        int lpt;
        const char* name;
        char queue;
        std::uint8_t notice;
        const char* days;
        char page, form_feed;
        const std::string* text;
        int result;
    } cases[] = {
        {"LPT 0", 'T', 0, "", '2', '4', "00", 'N', 'Y', nullptr, 0x16},
        {"LPT 4", 'T', 4, "", '2', '4', "00", 'N', 'Y', nullptr, 0x16},
        {"LPT before the drive", 'D', 4, "Q:X", '2', '4', "00", 'N', 'Y', nullptr, 0x16},
        {"drive before the name", 'D', 1, "Q:", '2', '4', "00", 'N', 'Y', nullptr, 0x103},
        {"D without a name", 'D', 1, "", '2', '4', "00", 'N', 'Y', nullptr, 0x101},
        {"P with a backslash", 'P', 1, "CLERK\\RPT", '2', '4', "00", 'N', 'Y', nullptr, 0x101},
        {"N without a path", 'N', 1, "", '2', '4', "00", 'N', 'Y', nullptr, 0x101},
        {"N with a 13-character part", 'N', 1, "", '2', '4', "00", 'N', 'Y', &thirteen, 0x16},
        {"N with 12-character parts", 'N', 1, "", '2', '4', "00", 'N', 'Y', &path_12, 0},
        {"unknown letter", 'Z', 1, "", '2', '4', "00", 'N', 'Y', nullptr, 0x16},
        {"queue 4", 'T', 1, "", '4', '4', "00", 'N', 'Y', nullptr, 0x16},
        {"queue blank", 'T', 1, "", ' ', '4', "00", 'N', 'Y', nullptr, 0},
        {"notice 3 on I", 'I', 1, "", '2', '3', "00", 'N', 'Y', nullptr, 0x16},
        {"notice 3 on S", 'S', 1, "", '2', '3', "00", 'N', 'Y', nullptr, 0x16},
        {"notice 7 on I", 'I', 1, "", '2', '7', "00", 'N', 'Y', nullptr, 0x16},
        {"notice 3 on T", 'T', 1, "", '2', '3', "00", 'N', 'Y', nullptr, 0},
        {"notice blank on I", 'I', 1, "", '2', ' ', "00", 'N', 'Y', nullptr, 0},
        {"days not digits", 'T', 1, "", '2', '4', "A0", 'N', 'Y', nullptr, 0x16},
        {"page X", 'T', 1, "", '2', '4', "00", 'X', 'Y', nullptr, 0x16},
        {"form feed X", 'T', 1, "", '2', '4', "00", 'N', 'X', nullptr, 0x16},
        {"page lower case", 'T', 1, "", '2', '4', "00", 'y', 'n', nullptr, 0},
    };
    for (const auto& c : cases) {
        // Emptied for each row so that the size check below counts this row's block only.
        velna.sent.clear();
        spool_args a;
        a.letter = c.letter;
        a.lpt = c.lpt;
        a.name = c.name;
        a.queue = c.queue;
        a.notice = c.notice;
        a.days = c.days;
        a.page = c.page;
        a.form_feed = c.form_feed;
        // Rows without a text keep the default of spool_args; the N rows use it to pass their
        // path.
        if (c.text) {
            a.text = bytes_of(*c.text);
            a.text_length = c.text->size();
        }
        EXPECT_EQ(submit(a), c.result) << c.what;
        // A refused request must send nothing, and an accepted one exactly one block.
        EXPECT_EQ(velna.sent.size(), c.result == 0 ? 1u : 0u) << c.what;
    }
}

TEST_F(SpoolSubmit, NameDaysAndFlagBytes) {
    // Blank names, retention days, and the flags of the codes that are no template.
    const struct {
        char letter;
        const char* name;
        std::string days;
        std::uint8_t notice;
        char page;
        // The blank name is two NULs and nine blanks, so the rows give the length 11: a string
        // built from the literal alone would end at the first NUL.
        std::string name_bytes;
        // For these codes the flags are the notice character itself, '4' being 0x34, with 0x40
        // added for page Y. In the days a blank counts as the digit 0, so "5 " is 50 and " 5" is
        // 5, while 99 is sent as 0xFF.
        std::uint8_t flags, days_byte;
    } cases[] = {
        {'T', "              ", "00", '4', 'N', std::string("\0\0         ", 11), 0x34, 0},
        {'T', "", "99", '4', 'N', std::string("\0\0         ", 11), 0x34, 0xFF},
        {'T', "", "5 ", '4', 'N', std::string("\0\0         ", 11), 0x34, 50},
        {'T', "", " 5", '4', 'Y', std::string("\0\0         ", 11), 0x34 + 0x40, 5},
        {'A', "", std::string("\0\0", 2), '3', 'N', std::string("\0\0         ", 11), 0x33, 0},
        {'D', "REPORT.PRN", "00", '4', 'N', "REPORT  PRN", 0x34, 0},
    };
    for (const auto& c : cases) {
        spool_args a;
        a.letter = c.letter;
        a.lpt = 1;
        a.name = c.name;
        a.days = c.days;
        a.notice = c.notice;
        a.page = c.page;
        ASSERT_EQ(submit(a), 0) << c.letter << c.name;
        const auto& b = last();
        EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 13), c.name_bytes) << c.letter << c.name;
        EXPECT_EQ(b[13], c.flags) << c.letter << c.name;
        EXPECT_EQ(b[14], c.days_byte) << c.letter << c.name;
        EXPECT_EQ(b[15], 1);
    }
}

TEST_F(SpoolSubmit, StartBlockNonSpooledAndAllUsers) {
    std::string owner = "CLERK   ";
    spool_args p;
    p.letter = 'P';
    p.lpt = 2;
    p.name = "REPORT.PRN";
    // P puts its starting block where other codes have flags and days, low byte first: 0x2B in
    // byte 13 and 0x1A in byte 14.
    p.word = 0x1A2B;
    p.text = bytes_of(owner);
    p.text_length = 8;
    ASSERT_EQ(submit(p), 0);
    // Copied rather than bound by reference, since b is assigned again from the next request.
    auto b = last();
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[13], 0x2B);
    EXPECT_EQ(b[14], 0x1A);
    EXPECT_EQ(b[15], 2);
    EXPECT_EQ(u16_at(b, 16), 8);
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), owner);

    std::string path = "C:\\DATA\\REPORT.TXT";
    spool_args n;
    n.letter = 'N';
    n.lpt = 1;
    n.text = bytes_of(path);
    n.text_length = path.size();
    ASSERT_EQ(submit(n), 0);
    b = last();
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[13], 0xFF);
    EXPECT_EQ(std::string(b.begin() + 18, b.end()), path);

    // Adds 8 to the LPT byte, so LPT3 is sent as 11. Had the drive C: been carried as well,
    // another 48 would be in it.
    s.all_users = true;
    spool_args r;
    r.letter = 'R';
    r.lpt = 3;
    r.name = "c:x";  // the drive is checked, but only I and S carry it
    // Bit 2 shares C:, without which the drive check would refuse the request before it was sent.
    s.devices.by_lpt[3].shared_drives = 0x0004;
    ASSERT_EQ(submit(r), 0);
    EXPECT_EQ(last()[15], 3 + 8);
}

TEST_F(SpoolSubmit, TestCountOnlyForTemplateCodes) {
    s.test_count_text = {'0', '1', '2', '0', '\0'};
    std::string text(64, 'x');
    for (char letter : {'T', 'I', 'S'}) {
        spool_args a;
        a.letter = letter;
        a.lpt = 1;
        a.text = bytes_of(text);
        a.text_length = 64;
        ASSERT_EQ(submit(a), 0);
        const auto& b = last();
        bool counted = letter != 'T';
        EXPECT_EQ(u16_at(b, 16), counted ? 0x8040 : 0x0040) << letter;
        EXPECT_EQ(b.size(), counted ? 84u : 82u) << letter;
        if (counted) {
            EXPECT_EQ(u16_at(b, 18), 120) << letter;
        }
    }
    // A count of zero is not sent at all: the length word stays 0, without the 0x8000 flag.
    s.test_count_text = {'0', '0', '0', '0', '\0'};
    spool_args a;
    a.letter = 'I';
    a.lpt = 1;
    ASSERT_EQ(submit(a), 0);
    EXPECT_EQ(u16_at(last(), 16), 0);
}

TEST_F(SpoolSubmit, DriveThatTheLptByteCannotCarry) {
    // Bit 15 shares P:, so the share check passes. P is drive 16, though, and 16 times 16 is 256,
    // which does not fit in a byte, so an initiate ends with 0x16.
    s.devices.by_lpt[1].shared_drives = 0x8000;  // P:
    spool_args a;
    a.letter = 'I';
    a.lpt = 1;
    a.name = "P:X";
    EXPECT_EQ(submit(a), 0x16);
    a.letter = 'T';  // T does not send the drive
    EXPECT_EQ(submit(a), 0);
}

TEST_F(SpoolSubmit, ErrorWordsBecomeMessageNumbers) {
    // The code is the high byte of the word, read as signed: 0x9C is 156, which becomes -100. Code
    // 0x50 is mapped to 0x43, and a zero code with a failing low byte to 0x29.
    const struct {
        int word;
        int result;
        const char* text;
    } cases[] = {
        {0x18FF, 0x18, "CURRENTLY SPOOLING TO NAMED DEVICE"},
        {0x42FF, 0x42, "FAIL ON INT24H"},
        {0x50FF, 0x43, "UNKNOWN INTERNAL SYSTEM ERROR"},
        {0x9C05, -100, "UNKNOWN INTERNAL SYSTEM ERROR"},
        {0x00FF, 0x29, "UNKNOWN INTERNAL SYSTEM ERROR"},  // a failure without a code
    };
    for (const auto& c : cases) {
        // Answers with the row's word whatever the block holds, so the result depends on the
        // mapping alone.
        velna.engine = [&](std::vector<std::uint8_t>&) { return c.word; };
        spool_args a;
        a.letter = 'T';
        a.lpt = 1;
        int r = submit(a);
        EXPECT_EQ(r, c.result) << std::hex << c.word;
        EXPECT_EQ(spool::message_text(r), c.text) << std::hex << c.word;
    }
}

}  // namespace
