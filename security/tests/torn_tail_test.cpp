// A file whose end a reader cannot walk to: no record is ever added behind it, since the walk
// would lose that record in the damage or make records of its bytes.
#include "security/file/record_walk.h"
#include "security/file/torn_tail.h"
#include "security/tests/sort_records.h"
#include "security/tests/vnsecu_fixture.h"

namespace security::testing {
namespace {

// The offsets at which the walk finds records, in the order it visits them.
std::vector<std::size_t> walked(const image& img) {
    std::vector<std::size_t> at;
    walk_records(img, [&](std::size_t offset) { at.push_back(offset); });
    return at;
}

image with_records(int n) {
    image img = header_image("PW");
    for (int i = 0; i < n; ++i) add(img, path_record("C:\\F" + std::to_string(i) + ".DAT"));
    return img;
}

TEST(torn_tail, an_append_is_read_as_itself_exactly_when_the_end_is_whole) {
    image whole = with_records(3);
    image torn_path = whole;
    add(torn_path, path_record("C:\\CUT.DAT"));
    torn_path.resize(torn_path.size() - 40);
    image torn_password = whole;
    add(torn_password, user_record("CUT"));
    // One missing byte is enough to make the record torn.
    torn_password.resize(torn_password.size() - 1);
    image odd_in_short_block = whole;
    odd_in_short_block.push_back(0x7F);
    image odd_in_full_block = header_image("PW");  // the next block starts behind the damage
    odd_in_full_block.push_back(0x00);
    // Fills the first block behind the header exactly, so an appended record begins a new block,
    // where the walk starts afresh.
    odd_in_full_block.resize(header_size + block_size, 0x55);
    image many = with_records(40);  // records across block ends
    struct {
        const char* what;
        // A reference, so the named images must outlive the table; the temporary from
        // header_image() lives as long as the array its braces initialise.
        const image& img;
        bool appendable;
    } cases[] = {
        {"header only", header_image(), true},
        {"whole records", whole, true},
        {"records over several blocks", many, true},
        {"a file record cut short", torn_path, false},
        {"a password record cut short", torn_password, false},
        {"an unknown kind in a last block that is not full", odd_in_short_block, false},
        {"an unknown kind in a full last block", odd_in_full_block, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appends_are_read(c.img), c.appendable) << c.what;
        image grown = c.img;
        add(grown, user_record("NEW"));
        std::vector<std::size_t> before = walked(c.img), after = walked(grown);
        // An added record should be found where the old image ended, and nothing else should
        // change. For a torn file the two lists must differ, which ties the answer of
        // appends_are_read to what the walk really does.
        before.push_back(c.img.size());
        EXPECT_EQ(after == before, c.appendable) << c.what << ": the walk finds the new record alone";
    }
    EXPECT_FALSE(appends_are_read(image(10, 0))) << "no header";
}

using torn_file = vnsecu_run;

TEST_F(torn_file, is_refused_with_the_format_message_and_left_as_it_was) {
    image img = with_records(5);
    add(img, path_record("C:\\CUT.DAT"));
    // Leaves 47 of the last record's 80 bytes.
    img.resize(img.size() - 33);
    const std::string bytes(img.begin(), img.end());
    write_coded("TORN.DAT", bytes);
    // Covers functions that could add records as well as F2, which views.
    for (std::uint16_t function : {k::f1, k::f2, k::f6, k::f7}) {
        restart();
        press({function});
        open_as("C:\\TORN.DAT", "PW");
        run_until_keys_end();
        // The message has 36 characters, so centred text starts at 40 - 18 = 22.
        EXPECT_EQ(s().row_trimmed(console::message_row).find("Invalid File Format - strike any key"), 40u - 18)
            << function;
        restart();
        press({function});
        open_as("C:\\TORN.DAT", "PW");
        // Esc answers the message and F4 quits. A sort on the way out would drop the 47 bytes of
        // the cut record, so equal bytes show that none ran.
        press({k::esc, k::f4});
        EXPECT_EQ(run(), 2);
        EXPECT_EQ(decoded("TORN.DAT"), bytes) << "nothing added, nothing sorted away";
    }
}

}  // namespace
}  // namespace security::testing
