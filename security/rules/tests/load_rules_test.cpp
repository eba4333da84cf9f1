// Loading a security file: every live record in file order with its offset, from an unsorted
// file as from a sorted one; missing, foreign, torn and damaged files refused by name.
#include <filesystem>

#include "rules_fixture.h"
#include "security/rules/rule_keys.h"

namespace security::testing {
namespace {

using load_rules = security_file_on_disk;

std::vector<std::string> specs(const std::vector<path_rule>& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(shown_text(r.record.spec));
    return out;
}

std::vector<std::string> names(const std::vector<login_rule>& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(shown_text(r.record.user_name));
    return out;
}

TEST_F(load_rules, an_unsorted_file_gives_its_live_records_in_file_order_at_their_offsets) {
    set_defaults({7, groups_of({2}), 30, 6, 1, 2, 0, 255});
    long bob = add(user_entry("bob", "pw", 10, 0));
    long pay = add(path_entry("C:\\PAY\\", {20, 50, 0}));
    long gone = add(path_entry("C:\\OLD.DAT", {}));
    long x = add(path_entry("C:\\PAY\\X.DAT", {}, "BOB"));
    long ann = add(user_entry("ann", "pw", 3, 0));
    remove(gone, path_entry("C:\\OLD.DAT", {}));

    loaded_rules loaded = load();
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    const rule_set& r = loaded.rules;
    EXPECT_EQ(r.file, host_path());
    EXPECT_EQ(r.header.file_section, 0u) << "never sorted";
    EXPECT_EQ(r.header.defaults.user_security, 7);
    EXPECT_EQ(r.header.defaults.user_groups, groups_of({2}));
    EXPECT_EQ(r.header.defaults.logoff_timeout, 30);
    EXPECT_EQ(specs(r.files), std::vector<std::string>{"C:\\PAY\\X.DAT"});
    EXPECT_EQ(specs(r.directories), std::vector<std::string>{"C:\\PAY\\"});
    EXPECT_EQ(names(r.passwords), (std::vector<std::string>{"BOB", "ANN"}));
    EXPECT_EQ(r.passwords[0].offset, bob);
    EXPECT_EQ(r.passwords[1].offset, ann);
    EXPECT_EQ(r.directories[0].offset, pay);
    EXPECT_EQ(r.files[0].offset, x);
    EXPECT_EQ(r.directories[0].record.write_security, 50);
}

TEST_F(load_rules, a_sorted_file_gives_the_same_rules_without_its_deleted_copies) {
    add(user_entry("BOB", "FIRST", 10, 0));
    add(path_entry("C:\\A\\", {}));
    add(user_entry("BOB", "SECOND", 99, 0));
    add(path_entry("C:\\A\\B\\C.DAT", {}));
    sort();

    loaded_rules loaded = load();
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    const rule_set& r = loaded.rules;
    EXPECT_EQ(r.header.file_section, 34u);
    EXPECT_EQ(r.header.dir_section, 114u);
    EXPECT_EQ(specs(r.files), std::vector<std::string>{"C:\\A\\B\\C.DAT"});
    EXPECT_EQ(specs(r.directories), std::vector<std::string>{"C:\\A\\"});
    // The sort left a deleted copy of the first BOB before it; only the first is live.
    ASSERT_EQ(r.passwords.size(), 1u);
    EXPECT_EQ(r.passwords[0].record.user_security, 10);
    EXPECT_EQ(r.passwords[0].offset, 194 + 34);
}

// Bytes put straight onto the disk, coded as every security file is.
void write_coded(platform::testing::temp_tree& tree, std::string_view relative,
                 const std::vector<std::uint8_t>& bytes) {
    std::string stored(bytes.begin(), bytes.end());
    for (auto& c : stored) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
    tree.write_file(relative, stored);
}

std::vector<std::uint8_t> with_header(std::vector<std::uint8_t> records) {
    auto h = encode(new_header({'P', 'W'}));
    records.insert(records.begin(), h.begin(), h.end());
    return records;
}

template <typename Record>
void append(std::vector<std::uint8_t>& img, const Record& r) {
    auto b = encode(r);
    img.insert(img.end(), b.begin(), b.end());
}

TEST_F(load_rules, files_that_cannot_be_applied_are_refused_by_name) {
    std::vector<std::uint8_t> one_user;
    append(one_user, user_entry("BOB", "PW", 1, 0));

    std::vector<std::uint8_t> cut = with_header(one_user);
    cut.resize(cut.size() - 5);  // a copy cut short
    std::vector<std::uint8_t> odd_tail = with_header(one_user);
    odd_tail.push_back(0x7F);    // a kind byte nothing writes, in a last block that is not full
    odd_tail.resize(odd_tail.size() + 33);
    // A kind byte nothing writes loses the rest of its full block: the records behind it in
    // that block would be lost without a word.
    std::vector<std::uint8_t> hole = with_header({});
    hole.push_back(0x00);
    hole.resize(header_size + block_size);
    append(hole, user_entry("ANN", "PW", 1, 0));
    std::vector<std::uint8_t> foreign(64, 'x');
    std::vector<std::uint8_t> short_header = with_header({});
    short_header.resize(20);

    struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        load_failure failure;
        std::string says;
    } cases[] = {
        {"record cut short", cut, load_failure::torn, "torn: its records end at offset 34, the file at 63"},
        {"unknown kind at the end", odd_tail, load_failure::torn, "torn"},
        {"unknown kind inside", hole, load_failure::damaged, "damaged: the bytes at offset 34 are no record"},
        {"no signature", foreign, load_failure::not_security_file, "not a security file: no signature"},
        {"too short", short_header, load_failure::not_security_file, "20 bytes, too short for its header"},
        {"empty", {}, load_failure::not_security_file, "0 bytes"},
    };
    for (auto& c : cases) {
        write_coded(tree_, "drive_C/SECU.DAT", c.bytes);
        loaded_rules loaded = load();
        EXPECT_EQ(loaded.failure, c.failure) << c.what;
        const std::string named = "security file \"" + host_path() + "\": ";
        EXPECT_EQ(loaded.message.rfind(named, 0), 0u) << c.what << ": " << loaded.message;
        EXPECT_NE(loaded.message.find(c.says), std::string::npos) << c.what << ": " << loaded.message;
    }
}

TEST_F(load_rules, a_missing_file_a_directory_and_a_file_open_for_writing_are_refused) {
    EXPECT_EQ(load_rule_set(tree_.path("nowhere/SECU.DAT").string(), 'C').failure,
              load_failure::missing);
    loaded_rules missing = load_rule_set((tree_.drive('C') / "OTHER.DAT").string(), 'C');
    EXPECT_EQ(missing.failure, load_failure::missing);
    EXPECT_NE(missing.message.find("OTHER.DAT\": not found"), std::string::npos) << missing.message;
    std::filesystem::create_directory(tree_.drive('C') / "SUB");
    EXPECT_EQ(load_rule_set((tree_.drive('C') / "SUB").string(), 'C').failure,
              load_failure::unreadable);
    EXPECT_EQ(load_rule_set((tree_.drive('C') / "SECU.DAT.").string(), 'C').failure,
              load_failure::unreadable);

    // VNSECU holds the file open for reading and writing while it works on it.
    int held = files_.dos_open(dos_path, 2);
    ASSERT_GT(held, 0);
    loaded_rules busy = load();
    EXPECT_EQ(busy.failure, load_failure::in_use);
    EXPECT_NE(busy.message.find("in use"), std::string::npos) << busy.message;
    files_.dos_close(held);
    EXPECT_TRUE(load().ok());
}

TEST_F(load_rules, a_relative_path_is_read_from_the_working_folder) {
    add(user_entry("BOB", "PW", 1, 0));
    std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(tree_.drive('C'));
    loaded_rules loaded = load_rule_set("secu.dat", 'C');
    std::filesystem::current_path(kept);
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    EXPECT_EQ(loaded.rules.passwords.size(), 1u);
}

}  // namespace
}  // namespace security::testing
