// File access: the governing record (file, deepest directory, default) and its checks in order:
// owner, groups, read or write level.
#include "platform/link/velna_errors.h"
#include "rules_fixture.h"
#include "security/rules/access_decision.h"

namespace security::testing {
namespace {

using namespace platform::velna_errors;
using source = governing_record::source;
constexpr access_mode R = access_mode::read, W = access_mode::write;
constexpr source dir = source::directory, file = source::file, none = source::default_record;

class access : public security_file_on_disk {
protected:
    void SetUp() override {
        set_defaults({0, 0, 255, 6, 5, 10, 0, 255});
        add(path_entry("C:\\PAY\\", {20, 50, groups_of({1})}));
        add(path_entry("C:\\PAY\\OPEN\\", {0, 0, 0}, "", 9));
        add(path_entry("C:\\PAY\\BOSS.DAT", {0, 0, groups_of({2})}, "BOSS", 0));
        add(path_entry("C:\\", {1, 1, 0}));
        add(path_entry("D:\\PUB\\", {0, 0, groups_of({3, 4})}));
        loaded_rules loaded = load();
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        rules_ = loaded.rules;
    }
    rule_set rules_;
};

TEST_F(access, the_governing_record_refuses_by_owner_then_group_then_level) {
    struct {
        const char* user;
        std::uint8_t level, groups;
        const char* path;
        access_mode mode;
        std::uint16_t error;
        source kind;
        const char* spec;
    } cases[] = {
        {"CLERK", 30, groups_of({1}), "C:\\PAY\\SALARY.DAT", R, 0, dir, "C:\\PAY\\"},
        {"CLERK", 30, groups_of({1}), "C:\\PAY\\SALARY.DAT", W, err_write_security, dir,
         "C:\\PAY\\"},
        {"CLERK", 19, groups_of({1, 2}), "C:\\PAY\\SALARY.DAT", R, err_read_security, dir,
         "C:\\PAY\\"},
        {"CLERK", 99, groups_of({2}), "C:\\PAY\\SALARY.DAT", R, err_group_security, dir,
         "C:\\PAY\\"},
        {"BOSS", 50, groups_of({1}), "C:\\PAY\\SALARY.DAT", W, 0, dir, "C:\\PAY\\"},
        // A file record: its owner first, whatever the groups and levels.
        {"CLERK", 255, groups_of({2}), "C:\\PAY\\BOSS.DAT", R, err_not_owner, file,
         "C:\\PAY\\BOSS.DAT"},
        {"BOSS", 0, groups_of({1}), "C:\\PAY\\BOSS.DAT", R, err_group_security, file,
         "C:\\PAY\\BOSS.DAT"},
        {"boss", 0, groups_of({2}), "c:\\pay\\boss.dat", W, 0, file, "C:\\PAY\\BOSS.DAT"},
        // The deepest directory record; the spec ends at a component.
        {"GUEST", 0, 0, "C:\\PAY\\OPEN\\MEMO.TXT", W, 0, dir, "C:\\PAY\\OPEN\\"},
        {"GUEST", 0, 0, "C:\\PAY\\OPEN\\SUB\\A.TXT", W, 0, dir, "C:\\PAY\\OPEN\\"},
        {"GUEST", 0, 0, "C:\\PAYROLL\\X.DAT", R, err_read_security, dir, "C:\\"},
        {"GUEST", 1, 0, "C:\\PAYROLL\\X.DAT", W, 0, dir, "C:\\"},
        {"GUEST", 0, groups_of({4}), "D:\\PUB\\NEWS", R, 0, dir, "D:\\PUB\\"},
        {"GUEST", 0, groups_of({1}), "D:\\PUB\\NEWS", R, err_group_security, dir, "D:\\PUB\\"},
        // No record: the default record's levels.
        {"GUEST", 4, 0, "D:\\OTHER.DAT", R, err_read_security, none, ""},
        {"GUEST", 5, 0, "D:\\OTHER.DAT", R, 0, none, ""},
        {"GUEST", 9, 0, "D:\\PUBLIC\\X", W, err_write_security, none, ""},
        {"GUEST", 10, 0, "E:\\X", W, 0, none, ""},
    };
    for (const auto& c : cases) {
        user_rights rights;
        rights.security = c.level;
        rights.groups = c.groups;
        access_decision d = decide_access(rules_, c.path, c.user, rights, c.mode);
        const char* mode = c.mode == access_mode::read ? " read" : " write";
        EXPECT_EQ(d.error, c.error) << c.user << " " << c.path << mode;
        EXPECT_EQ(d.record.kind, c.kind) << c.path;
        EXPECT_EQ(d.record.spec, c.spec) << c.path;
    }
}

TEST_F(access, paths_are_read_as_the_dos_layer_opens_them) {
    struct {
        const char* path;
        const char* spec;
    } cases[] = {
        {"\\PAY\\X.DAT", "C:\\PAY\\"},  // no drive: the first share
        {"PAY\\X.DAT", "C:\\PAY\\"},
        {"c:/pay/x.dat", "C:\\PAY\\"},
        {"C:\\PAY.\\X.DAT", "C:\\PAY\\"},  // "PAY." is "PAY"
        {"C:\\PAY \\X.DAT", "C:\\PAY\\"},  // so is "PAY "
        {"C:\\PAY\\\\X.DAT", ""},          // DOS finds no such path
        {"C:\\PAY\\OPEN\\..\\X.DAT", "C:\\PAY\\"},
        {"C:\\PAY\\OPEN\\.\\X.DAT", "C:\\PAY\\OPEN\\"},
        {"C:\\..\\..\\PAY\\X.DAT", "C:\\PAY\\"},  // ".." at the root stays there
        {"C:\\PAY\\OPEN\\..\\BOSS.DAT.", "C:\\PAY\\BOSS.DAT"},
        {"C:\\PAY\\BOSS .DAT ", "C:\\PAY\\BOSS.DAT"},
        {"C:\\PAY\\BOSSFILE1.DATA", "C:\\PAY\\BOSSFILE.DAT"},  // cut to 8.3, as DOS cuts it
        {"C:\\PAY\\OPENNESS\\X", "C:\\PAY\\"},
        {"C:\\PAY\\OPEN\\", "C:\\PAY\\OPEN\\"},  // a directory is ruled by its own record
        {"C:\\PAY\\OPEN", "C:\\PAY\\"},
        {"D:\\PUB\\..\\PAY\\X.DAT", ""},  // another drive: no record
    };
    add(path_entry("C:\\PAY\\BOSSFILE.DAT", {0, 0, 0}));
    rules_ = load().rules;
    for (const auto& c : cases)
        EXPECT_EQ(governing_record_of(rules_, c.path).spec, c.spec) << c.path;
    index_paths(rules_, 'D');
    EXPECT_EQ(governing_record_of(rules_, "\\PUB\\X").spec, "D:\\PUB\\")
        << "no drive: the first share";
}

// What the shares resolved a name to is what is decided on; a name no record can be known to
// rule is refused before any record is asked, and one through a missing directory is judged by
// the record that would rule it.
TEST_F(access, what_a_name_really_names_is_decided_on) {
    platform::real_name plain;
    plain.asked = plain.dos_path = "C:\\PUB\\A.TXT";
    plain.exists = true;
    plain.names = 1;
    platform::real_name link = plain;
    link.dos_path = "C:\\PAY\\SALARY.DAT";
    link.through_link = true;
    platform::real_name out = link, missing = plain, hard = plain, nameless = link, folder = plain;
    out.error = -platform::dos_error::access_denied;
    missing.error = -platform::dos_error::path_not_found;
    hard.names = 2;
    nameless.dos_path.clear();
    // A path through a directory that is not there is judged by the record that would rule it.
    platform::real_name missing_in_pay = missing;
    missing_in_pay.asked = "C:\\PAY\\NONE\\X.DAT";
    missing_in_pay.dos_path.clear();
    missing.dos_path.clear();
    folder.dos_path = "C:\\PAY\\OPEN";
    folder.directory = true;
    folder.names = 0;
    const struct {
        const platform::real_name& name;
        access_mode mode;
        std::uint16_t error;
        const char* spec;  // nullptr: no record was asked
    } cases[] = {
        {plain, W, 0, "C:\\"},
        {link, R, 0, "C:\\PAY\\"},
        {link, W, err_write_security, "C:\\PAY\\"},
        {folder, W, 0, "C:\\PAY\\OPEN\\"},
        {out, R, err_file_not_found, nullptr},
        {missing, R, err_path_not_found, "C:\\"},
        {missing_in_pay, R, err_path_not_found, "C:\\PAY\\"},
        {missing_in_pay, W, err_write_security, "C:\\PAY\\"},
        {hard, R, err_file_not_found, nullptr},
        {nameless, R, err_file_not_found, nullptr},
    };
    user_rights rights;
    rights.security = 30;
    rights.groups = groups_of({1});
    for (const auto& c : cases) {
        access_decision d = decide_access(rules_, c.name, "CLERK", rights, c.mode);
        EXPECT_EQ(d.error, c.error) << c.name.asked << " as " << c.name.dos_path;
        EXPECT_EQ(d.ruled, c.spec != nullptr) << c.name.asked;
        if (c.spec) {
            EXPECT_EQ(d.record.spec, c.spec) << c.name.asked;
        }
    }
    EXPECT_EQ(why_unruled(hard), "the file has 2 names: one name's record cannot rule the others");
    EXPECT_EQ(why_unruled(out), "a link on the way leads out of the share");
}

TEST_F(access, the_record_carries_what_the_explanation_shows) {
    governing_record boss = governing_record_of(rules_, "C:\\PAY\\BOSS.DAT");
    EXPECT_EQ(boss.kind, source::file);
    EXPECT_EQ(boss.owner, "BOSS");
    EXPECT_EQ(boss.attribute, 0);
    EXPECT_EQ(boss.groups, groups_of({2}));
    EXPECT_EQ(boss.offset, 34 + 2 * 80);
    governing_record fallback = governing_record_of(rules_, "E:\\X");
    EXPECT_EQ(fallback.kind, source::default_record);
    EXPECT_EQ(fallback.read_security, 5);
    EXPECT_EQ(fallback.write_security, 10);
    EXPECT_EQ(fallback.attribute, 6);
    EXPECT_EQ(fallback.owner, "");
}

// Two file records for one spec: the first in the file applies, before the sort as after it.
TEST_F(access, of_two_records_for_one_spec_the_first_in_the_file_applies_sorted_or_not) {
    add(path_entry("C:\\DUP.DAT", {0, 0, 0}, "FIRST"));
    add(path_entry("C:\\DUP.DAT", {0, 0, 0}, "SECOND"));
    add(path_entry("C:\\DUPS\\", {7, 0, 0}));
    add(path_entry("C:\\DUPS\\", {200, 0, 0}));
    for (bool sorted : {false, true}) {
        if (sorted) sort();
        loaded_rules loaded = load();
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        EXPECT_EQ(governing_record_of(loaded.rules, "C:\\DUP.DAT").owner, "FIRST") << sorted;
        EXPECT_EQ(governing_record_of(loaded.rules, "C:\\DUPS\\A").read_security, 7) << sorted;
    }
}

}  // namespace
}  // namespace security::testing
