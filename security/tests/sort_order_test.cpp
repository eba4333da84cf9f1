// The sorted image against hand-worked files and against the pass-per-record yardstick.
#include <gtest/gtest.h>

#include <random>

#include "security/sort_order.h"
#include "sort_records.h"
#include "sort_reference.h"

namespace security::testing {
namespace {

// Least significant byte first: 0x39, 0x05, 0, 0 reads as 0x0539. All four bytes must lie inside
// the image.
std::uint32_t u32_at(const image& img, std::size_t at) {
    return static_cast<std::uint32_t>(img[at] | img[at + 1] << 8 | img[at + 2] << 16 | img[at + 3] << 24);
}

struct sections {
    std::uint32_t file, dir, password;
    bool operator==(const sections&) const = default;
};
// The three offsets follow the 5-byte signature, four bytes each, in the order file, directory,
// password.
sections sections_of(const image& img) { return {u32_at(img, 5), u32_at(img, 9), u32_at(img, 13)}; }

// What each record of a sorted image is: its kind byte and its key text.
std::vector<std::string> listing(const image& img) {
    std::vector<std::string> out;
    // Expects whole records of known kinds, as a sorted image has, because each step relies on the
    // length that the kind byte gives.
    for (std::size_t at = header_size; at < img.size();) {
        std::uint8_t k = img[at];
        std::size_t len = record_length(k);
        // A 34-byte password record has its name right behind the kind byte; an 80-byte path
        // record has the depth byte in between. strnlen bounds the key, since a name or spec that
        // fills its field has no NUL.
        const char* text = reinterpret_cast<const char*>(&img[at + (len == 34 ? 1 : 2)]);
        std::string key(text, strnlen(text, len == 34 ? 8 : 64));
        if (len == 34) key = key.substr(0, key.find(' '));
        out.push_back((is_deleted(k) ? "deleted " : "") + key);
        at += len;
    }
    return out;
}

// file is the input; size, offsets and order describe the sorted output.
struct sort_case {
    const char* name;
    image file;
    std::size_t size;
    sections offsets;
    std::vector<std::string> order;
};

std::vector<sort_case> sort_cases() {
    std::vector<sort_case> cases;
    image img = header_image();
    cases.push_back({"header only", img, 34, {0, 0, 0}, {}});

    img = header_image();
    add(img, path_record("C:\\A\\"));
    add(img, path_record("C:\\B.TXT"));
    add(img, user_record("BOB"));
    // Files come first, then directories, then passwords, whatever the input order: 34 + 80 = 114,
    // 114 + 80 = 194, 194 + 34 = 228.
    cases.push_back({"one of each kind", img, 228, {34, 114, 194}, {"C:\\B.TXT", "C:\\A\\", "BOB"}});

    img = header_image();
    add(img, path_record("C:\\GONE.TXT"), true);
    add(img, path_record("C:\\KEPT.TXT"));
    cases.push_back({"deleted record dropped", img, 114, {34, 0, 0}, {"C:\\KEPT.TXT"}});

    img = header_image();
    add(img, user_record("BOB", "FIRST"));
    add(img, user_record("ALICE"));
    add(img, user_record("BOB", "SECOND"));
    add(img, user_record("BOB", "THIRD"));
    // Duplicates are kept but marked deleted, so the size stays the same. In the reference, the
    // first pass meets three equal keys and emits a deleted BOB, the second meets two and does the
    // same, and the third finds one left and emits it live; ALICE follows.
    cases.push_back({"one user three times",
                     img,
                     34 + 4 * 34,
                     {0, 0, 34},
                     {"deleted BOB", "deleted BOB", "BOB", "ALICE"}});

    img = header_image();
    add(img, path_record("C:\\A\\A.TXT"));
    add(img, path_record("C:\\A\\B.TXT"));
    add(img, path_record("C:\\A\\SUB\\X"));
    // Depth outranks the text: SUB\X has three backslashes and the others two, so it leads
    // although "B.TXT" compares lower than "SUB".
    cases.push_back({"deeper first, then greater spec",
                     img,
                     34 + 3 * 80,
                     {34, 0, 0},
                     {"C:\\A\\SUB\\X", "C:\\A\\B.TXT", "C:\\A\\A.TXT"}});

    // Sections that come out empty keep what the header held.
    img = header_image();
    // Plants 0x0539 in the directory offset. The only directory record is deleted, so no section
    // start replaces it.
    img[9] = 0x39;
    img[10] = 0x05;
    add(img, user_record("BOB"));
    add(img, path_record("C:\\OLD\\"), true);
    cases.push_back({"empty section keeps its offset", img, 68, {0, 0x0539, 34}, {"BOB"}});

    // 12 password records and then file records: the 13th record crosses offset 1024.
    img = header_image();
    for (char c = 'A'; c < 'A' + 12; ++c) add(img, user_record(std::string(1, c)));
    // The paths start at 34 + 12 * 34 = 442, so the eighth, C:\H, occupies 1002 to 1082 and lies
    // across offset 1024.
    for (char c = 'A'; c < 'A' + 8; ++c) add(img, path_record(std::string("C:\\") + c));
    cases.push_back({"records across a block boundary",
                     img,
                     img.size(),
                     {34, 0, 34 + 8 * 80},
                     {"C:\\H", "C:\\G", "C:\\F", "C:\\E", "C:\\D", "C:\\C", "C:\\B", "C:\\A",
                      "L", "K", "J", "I", "H", "G", "F", "E", "D", "C", "B", "A"}});

    // A record cut short at the end of the file is no record.
    img = header_image();
    add(img, path_record("C:\\WHOLE"));
    add(img, path_record("C:\\CUT"));
    // Leaves 50 of the last record's 80 bytes.
    img.resize(img.size() - 30);
    cases.push_back({"cut-short tail", img, 114, {34, 0, 0}, {"C:\\WHOLE"}});
    return cases;
}

TEST(sorted_image, gives_the_stored_order) {
    for (const sort_case& c : sort_cases()) {
        SCOPED_TRACE(c.name);
        image out = sorted_image(c.file);
        EXPECT_EQ(out.size(), c.size);
        EXPECT_EQ(sections_of(out), c.offsets);
        EXPECT_EQ(listing(out), c.order);
        // Checks the reference against the hand-worked results too, so the random comparison below
        // rests on a yardstick tried on known cases.
        EXPECT_EQ(out, reference::sort(c.file));
        // The rest of the header stays as it was.
        EXPECT_TRUE(std::equal(out.begin() + 17, out.begin() + 34, c.file.begin() + 17));
        // Together with bytes 17 to 33 above, this leaves only the offsets, bytes 5 to 16, free to
        // change.
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 5, c.file.begin()));
    }
}

TEST(sorted_image, survivor_is_the_first_and_its_copies_carry_its_bytes) {
    image img = header_image();
    add(img, user_record("BOB", "FIRST"));
    add(img, user_record("BOB", "SECOND"));
    image out = sorted_image(img);
    ASSERT_EQ(out.size(), 34u + 2 * 34);
    image first(img.begin() + 34, img.begin() + 68);
    EXPECT_EQ(image(out.begin() + 68, out.end()), first);
    // 0x83 is the password kind 3 with the deleted bit 0x80. The marked copy comes first, at 34,
    // and the survivor at 68; both hold FIRST, and SECOND's bytes are gone.
    first[0] = 0x83;
    EXPECT_EQ(image(out.begin() + 34, out.begin() + 68), first);
}

TEST(sorted_image, zero_fills_specs_behind_their_nul_and_keeps_a_full_spec) {
    image img = header_image();
    file_record r = path_record("C:\\A");
    // Byte 40 lies well behind the NUL that ends the 4-character spec, so it must not survive the
    // sort.
    r.spec[40] = 'Q';
    add(img, r);
    // 3 + 61 = 64 characters fill the spec with no NUL at all. Both specs have depth 1 and 'F' is
    // greater than 'A', so this one comes out first and the short one lands at 114.
    std::string full = "C:\\" + std::string(61, 'F');
    add(img, path_record(full));
    image out = sorted_image(img);
    ASSERT_EQ(out.size(), 34u + 160);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[34 + 2]), 64), full);
    r.spec[40] = 0;
    auto expected = encode(r);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 114));
}

TEST(sorted_image, matches_the_pass_per_record_sort_on_random_files) {
    // The fixed seed repeats the same files on every run, so a reported round can be reproduced.
    // Files have 0 to 47 records and, by default, some unknown kinds.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        image img = random_image(rng, static_cast<int>(rng() % 48));
        image expected = reference::sort(img);
        ASSERT_EQ(sorted_image(img), expected) << "round " << round << ", " << img.size() << " bytes";
    }
}

}  // namespace
}  // namespace security::testing
