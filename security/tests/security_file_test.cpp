#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/file/security_file.h"

namespace security {
namespace {

password_bytes password_of(std::string_view s) {
    password_bytes p{};
    for (std::size_t i = 0; i < s.size() && i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(s[i]);
    return p;
}

TEST(SecurityRecordCoding, NewHeaderHasTheFixedLayout) {
    header_bytes b = encode(new_header(password_of("PW")));
    const std::uint8_t expected[34] = {'v', 'e', 'l', 'n', 'a', 0, 0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0,
                                       'P', 'W', 0,   0,   0,   0, 0, 0, 0, 0, 255, 6, 0, 0, 0, 255, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()),
              std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
}

TEST(SecurityRecordCoding, FieldsSitAtTheirOffsetsLittleEndian) {
    sec_header h;
    h.file_section = 0x01020304;
    h.password_section = 0xA0B0C0D0;
    h.defaults.groups = 0x83;
    header_bytes hb = encode(h);
    EXPECT_EQ(hb[5], 0x04);
    EXPECT_EQ(hb[8], 0x01);
    EXPECT_EQ(hb[13], 0xD0);
    EXPECT_EQ(hb[16], 0xA0);
    EXPECT_EQ(hb[31], 0x83);

    file_record f;
    f.kind = 2;
    f.depth = 3;
    f.spec[0] = 'C';
    f.attribute = 9;
    f.lock_timeout = 7;
    f.owner[7] = 'Z';
    path_record_bytes fb = encode(f);
    EXPECT_EQ(fb[0], 2);
    EXPECT_EQ(fb[1], 3);
    EXPECT_EQ(fb[2], 'C');
    EXPECT_EQ(fb[66], 9);
    EXPECT_EQ(fb[70], 7);
    EXPECT_EQ(fb[78], 'Z');

    password_record r;
    r.kind = 3;
    r.user_name[0] = 'B';
    r.user_password[0] = 'S';
    r.user_security = 12;
    r.user_groups = 5;
    r.node_id[11] = 'N';
    password_record_bytes rb = encode(r);
    EXPECT_EQ(rb[1], 'B');
    EXPECT_EQ(rb[10], 'S');
    EXPECT_EQ(rb[19], 12);
    EXPECT_EQ(rb[20], 5);
    EXPECT_EQ(rb[32], 'N');
}

TEST(SecurityRecordCoding, DecodeThenEncodeGivesTheSameBytes) {
    std::mt19937 gen(4);
    for (int round = 0; round < 20; ++round) {
        header_bytes h;
        path_record_bytes f;
        password_record_bytes r;
        for (auto& b : h) b = static_cast<std::uint8_t>(gen());
        for (auto& b : f) b = static_cast<std::uint8_t>(gen());
        for (auto& b : r) b = static_cast<std::uint8_t>(gen());
        EXPECT_EQ(encode(decode_header(h)), h);
        EXPECT_EQ(encode(decode_file_record(f)), f);
        EXPECT_EQ(encode(decode_password_record(r)), r);
    }
}

TEST(SecurityRecordCoding, LengthComesFromTheKindWithoutTheDeletedMark) {
    struct {
        std::uint8_t kind;
        std::size_t length;
    } cases[] = {{1, 80}, {2, 80}, {0x81, 80}, {0x82, 80}, {3, 34}, {0x83, 34},
                 {0, 0},  {4, 0},  {0x80, 0},  {0x84, 0},  {0xFF, 0}};
    for (auto c : cases) EXPECT_EQ(record_length(c.kind), c.length) << int(c.kind);
}

class SecurityFileOnDisk : public ::testing::Test {
protected:
    SecurityFileOnDisk() : dos_(tree_.config()), files_(dos_) {
        handle_ = files_.dos_create("C:\\SEC.DAT", 0);
    }
    ~SecurityFileOnDisk() override { files_.dos_close(handle_); }

    std::string raw() const { return tree_.read_file("drive_C/SEC.DAT"); }

    void append_file_record(std::uint8_t kind_byte, char name) {
        file_record r;
        r.kind = kind_byte;
        r.depth = 1;
        r.spec[0] = static_cast<std::uint8_t>(name);
        ASSERT_TRUE(append_record(files_, handle_, encode(r)));
    }
    void append_password_record(std::uint8_t kind_byte, char name) {
        password_record r;
        r.kind = kind_byte;
        r.user_name.fill(' ');
        r.user_name[0] = static_cast<std::uint8_t>(name);
        ASSERT_TRUE(append_record(files_, handle_, encode(r)));
    }
    // The first spec or name byte of every record the scan meets.
    std::string scan_names(bool live_only) {
        record_scan scan(files_, handle_);
        scanned_record rec;
        std::string names;
        while (live_only ? scan.next_live(rec) : scan.next(rec))
            names += static_cast<char>(rec.bytes[rec.bytes.size() == 80 ? 2 : 1]);
        return names;
    }

    platform::testing::temp_tree tree_;
    platform::dos_services dos_;
    console::dos_files files_;
    int handle_ = 0;
};

TEST_F(SecurityFileOnDisk, StoredBytesAreTheDecodedOnesLessTheCodeOffset) {
    sec_header h = new_header(password_of("PW"));
    ASSERT_TRUE(write_header(files_, handle_, h));
    std::string stored = raw();
    ASSERT_EQ(stored.size(), 34u);
    header_bytes plain = encode(h);
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(stored[i]),
                  static_cast<std::uint8_t>(plain[i] - console::code_offset));
    sec_header back;
    ASSERT_TRUE(read_header(files_, handle_, back));
    EXPECT_EQ(encode(back), plain);
}

TEST_F(SecurityFileOnDisk, VerifyRefusesShortFilesWrongSignaturesAndWrongPasswords) {
    sec_header out;
    EXPECT_EQ(verify(files_, handle_, password_of("PW"), out), verify_result::bad_format);
    sec_header h = new_header(password_of("PW"));
    h.signature[4] = 'A';
    ASSERT_TRUE(write_header(files_, handle_, h));
    EXPECT_EQ(verify(files_, handle_, password_of("PW"), out), verify_result::bad_format);
    h.signature[4] = 'a';
    ASSERT_TRUE(write_header(files_, handle_, h));
    EXPECT_EQ(verify(files_, handle_, password_of("PX"), out), verify_result::bad_password);
    EXPECT_EQ(verify(files_, handle_, password_of("PW"), out), verify_result::ok);
    EXPECT_EQ(out.defaults.attribute, 6);
}

TEST_F(SecurityFileOnDisk, ScanStepsOverDeletedRecordsByTheirLength) {
    ASSERT_TRUE(write_header(files_, handle_, new_header({})));
    append_file_record(1, 'A');
    append_password_record(0x83, 'B');
    append_file_record(0x81, 'C');
    append_password_record(3, 'D');
    EXPECT_EQ(raw().size(), 34u + 80 + 34 + 80 + 34);
    EXPECT_EQ(scan_names(false), "ABCD");
    EXPECT_EQ(scan_names(true), "AD");
}

TEST_F(SecurityFileOnDisk, ScanNeverSplitsARecordAtABlockEnd) {
    ASSERT_TRUE(write_header(files_, handle_, new_header({})));
    std::string expected;
    // 34 + 12 * 80 = 994: the next password record runs over the first 1024 bytes.
    for (int i = 0; i < 12; ++i) {
        append_file_record(1, static_cast<char>('a' + i));
        expected += static_cast<char>('a' + i);
    }
    for (int i = 0; i < 40; ++i) {
        append_password_record(3, static_cast<char>('A' + i % 26));
        expected += static_cast<char>('A' + i % 26);
    }
    record_scan scan(files_, handle_);
    scanned_record rec;
    std::string names;
    long expected_offset = 34;
    while (scan.next(rec)) {
        EXPECT_EQ(rec.offset, expected_offset);
        expected_offset += static_cast<long>(rec.bytes.size());
        names += static_cast<char>(rec.bytes[rec.bytes.size() == 80 ? 2 : 1]);
    }
    EXPECT_EQ(names, expected);
}

TEST_F(SecurityFileOnDisk, UnknownKindEndsTheBlockAndAShortTailEndsTheWalk) {
    ASSERT_TRUE(write_header(files_, handle_, new_header({})));
    append_file_record(1, 'A');
    append_file_record(9, 'X');
    append_password_record(3, 'B');
    EXPECT_EQ(scan_names(false), "A");

    int h2 = files_.dos_create("C:\\TAIL.DAT", 0);
    ASSERT_TRUE(write_header(files_, h2, new_header({})));
    file_record r;
    r.kind = 1;
    r.spec[0] = 'T';
    path_record_bytes bytes = encode(r);
    ASSERT_TRUE(append_record(files_, h2, bytes));
    ASSERT_TRUE(append_record(files_, h2, std::span(bytes).first(40)));
    record_scan scan(files_, h2);
    scanned_record rec;
    int count = 0;
    while (scan.next(rec)) ++count;
    EXPECT_EQ(count, 1);
    files_.dos_close(h2);
}

TEST_F(SecurityFileOnDisk, DeleteMarksKeepTheLengthAndDefaultDeleteZeroesBytes25To32) {
    ASSERT_TRUE(write_header(files_, handle_, new_header(password_of("PW"))));
    append_file_record(1, 'A');
    append_password_record(3, 'B');
    file_record r;
    r.kind = 1;
    ASSERT_TRUE(delete_record(files_, handle_, 34, encode(r)));
    password_record pr;
    pr.kind = 3;
    ASSERT_TRUE(delete_record(files_, handle_, 114, encode(pr)));
    ASSERT_TRUE(delete_default_record(files_, handle_));
    std::string stored = raw();
    ASSERT_EQ(stored.size(), 148u);
    auto decoded = [&](std::size_t i) { return static_cast<std::uint8_t>(stored[i] + console::code_offset); };
    EXPECT_EQ(decoded(34), 0x81);
    EXPECT_EQ(decoded(114), 0x83);
    for (std::size_t i = 25; i <= 32; ++i) EXPECT_EQ(decoded(i), 0) << i;
    EXPECT_EQ(decoded(17), 'P');
    EXPECT_EQ(scan_names(true), "");
}

}  // namespace
}  // namespace security
