// Logins: the password record's password, then its node; without a record the default record.
#include <optional>

#include "platform/link/velna_errors.h"
#include "rules_fixture.h"
#include "security/rules/login_decision.h"

namespace security::testing {
namespace {

using namespace platform::velna_errors;

class login : public security_file_on_disk {
protected:
    void SetUp() override {
        set_defaults({4, groups_of({8}), 255, 6, 0, 0, 0, 255});
        clerk_at = add(user_entry("CLERK", "se cr", 20, groups_of({1, 3}), "WS1"));
        add(user_entry("ROAMER", "ROAM", 5, 0));             // node left empty: "*"
        add(user_entry("LONGNODE", "PW", 5, 0, "WORKSTATION1")); // all 12 characters
        add(user_entry("OPEN", "", 1, 0));                   // a blank password
    }
    rule_set rules() {
        loaded_rules loaded = load();
        EXPECT_TRUE(loaded.ok()) << loaded.message;
        return loaded.rules;
    }
    long clerk_at = 0;
};

TEST_F(login, password_then_node_then_the_records_level_and_groups) {
    const rule_set r = rules();
    struct {
        const char* user;
        std::optional<std::string_view> password;
        const char* node;
        std::uint16_t error;
    } cases[] = {
        {"CLERK", "SE CR", "WS1", 0},
        {"clerk", "se cr", "ws1", 0},                      // names, passwords and nodes in any case
        {"CLERK", "SE CR   ", "WS1", 0},                   // blank-filled to 8 either way
        {"CLERK", "SECR", "WS1", err_invalid_password},
        {"CLERK", std::nullopt, "WS1", err_invalid_password},
        {"CLERK", "SE CR", "WS2", err_login_security},
        {"CLERK", "WRONG", "WS2", err_invalid_password},   // the password is checked first
        {"CLERK", "SE CR", "", err_login_security},
        {"ROAMER", "roam", "ANY-NODE-AT-ALL", 0},          // "*": any node, 15 characters too
        {"LONGNODE", "PW", "WORKSTATION1", 0},
        {"LONGNODE", "PW", "WORKSTATION123", err_login_security},  // never by its cut-off start
        {"OPEN", std::nullopt, "WS9", 0},
        {"OPEN", "", "WS9", 0},
        {"OPEN", "X", "WS9", err_invalid_password},
        {"ROAMER", "ROAM56789", "WS1", err_invalid_password},  // longer than the field
    };
    for (const auto& c : cases) {
        login_decision d = decide_login(r, c.user, c.password, c.node);
        EXPECT_EQ(d.error, c.error) << c.user << " " << c.password.value_or("(none)") << " " << c.node;
        EXPECT_TRUE(d.rights.record.has_value()) << c.user;
    }
    login_decision clerk = decide_login(r, "Clerk", "se cr", "WS1");
    ASSERT_TRUE(clerk.allowed());
    EXPECT_EQ(clerk.rights.security, 20);
    EXPECT_EQ(clerk.rights.groups, groups_of({1, 3}));
    EXPECT_EQ(clerk.rights.record->offset, clerk_at);
}

TEST_F(login, a_user_without_a_record_gets_the_default_records_level_and_groups) {
    const rule_set r = rules();
    for (const char* user : {"GUEST", "CLERKS", "CLERK123"}) {
        login_decision d = decide_login(r, user, std::nullopt, "WS1");
        EXPECT_TRUE(d.allowed()) << user;
        EXPECT_FALSE(d.rights.record.has_value()) << user;
        EXPECT_EQ(d.rights.security, 4) << user;
        EXPECT_EQ(d.rights.groups, groups_of({8})) << user;
    }
}

// Two password records for one user: the first in the file applies, before the sort as after
// it (which keeps the first and leaves a deleted copy of it).
TEST_F(login, of_two_records_for_one_user_the_first_in_the_file_applies_sorted_or_not) {
    add(user_entry("TWICE", "FIRST", 10, 0));
    long second = add(user_entry("TWICE", "SECOND", 99, 0, "WS1"));
    long third = add(user_entry("TWICE", "THIRD", 50, 0));
    remove(third, user_entry("TWICE", "THIRD", 50, 0));
    (void)second;
    for (bool sorted : {false, true}) {
        if (sorted) sort();
        const rule_set r = rules();
        EXPECT_EQ(decide_login(r, "TWICE", "FIRST", "WS7").error, 0) << sorted;
        EXPECT_EQ(decide_login(r, "TWICE", "SECOND", "WS1").error, err_invalid_password) << sorted;
        EXPECT_EQ(decide_login(r, "TWICE", "THIRD", "WS1").error, err_invalid_password) << sorted;
        EXPECT_EQ(rights_of(r, "TWICE").security, 10) << sorted;
    }
}

}  // namespace
}  // namespace security::testing
