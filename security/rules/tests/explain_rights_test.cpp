// The explanation of a decision, and the catalogue texts it quotes.
#include "network/net_error_text.h"
#include "platform/link/velna_errors.h"
#include "rules_fixture.h"
#include "security/rules/explain_rights.h"
#include "security/rules/refusal_text.h"

namespace security::testing {
namespace {

using namespace platform::velna_errors;

class explain : public security_file_on_disk {
protected:
    void SetUp() override {
        set_defaults({3, groups_of({8}), 255, 6, 2, 9, 0, 255});
        add(user_entry("CLERK", "PW", 10, groups_of({1, 3})));
        add(path_entry("C:\\PAY\\", {0, 50, groups_of({1, 2})}));
        add(path_entry("C:\\PAY\\BOSS.DAT", {0, 0, 0}, "BOSS", 0));
        add(path_entry("C:\\ODD\\", {0, 0, 0}, "", 12));
        loaded_rules loaded = load();
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        rules_ = loaded.rules;
    }
    rule_set rules_;
};

TEST_F(explain, says_both_decisions_the_record_and_where_the_users_rights_come_from) {
    EXPECT_EQ(explain_rights(rules_, "clerk", "\\PAY\\SALARY.DAT"),
              "read: yes\n"
              "write: no (1EH WRITE SEC NOT PASSED)\n"
              "record: directory C:\\PAY\\\n"
              "levels: read 0, write 50\n"
              "groups: 1,2\n"
              "owner: none\n"
              "attribute: 6 DOS file sharing\n"
              "code 6: DOS file sharing: one writer, or any number of readers\n"
              "user: CLERK, level 10, groups 1,3, from its password record\n");
    EXPECT_EQ(explain_rights(rules_, "CLERK", "C:\\PAY\\BOSS.DAT"),
              "read: no (1CH NOT FILE OWNER ON OPEN)\n"
              "write: no (1CH NOT FILE OWNER ON OPEN)\n"
              "record: file C:\\PAY\\BOSS.DAT\n"
              "levels: read 0, write 0\n"
              "groups: none\n"
              "owner: BOSS\n"
              "attribute: 0 Private\n"
              "code 0: one open at a time, across programs and nodes\n"
              "user: CLERK, level 10, groups 1,3, from its password record\n");
    EXPECT_EQ(explain_rights(rules_, "GUEST", "D:\\X.TXT"),
              "read: yes\n"
              "write: no (1EH WRITE SEC NOT PASSED)\n"
              "record: default record\n"
              "levels: read 2, write 9\n"
              "groups: none\n"
              "owner: none\n"
              "attribute: 6 DOS file sharing\n"
              "code 6: DOS file sharing: one writer, or any number of readers\n"
              "user: GUEST, level 3, groups 8, from the default record\n");
    std::string guest_pay = explain_rights(rules_, "GUEST", "C:\\PAY\\X");
    EXPECT_EQ(guest_pay.substr(0, guest_pay.find("record:")),
              "read: no (1FH GROUP SECURITY NOT PASSED)\nwrite: no (1FH GROUP SECURITY NOT PASSED)\n");
    EXPECT_NE(
        explain_rights(rules_, "GUEST", "C:\\ODD\\X")
            .find("attribute: 12 unknown\ncode 12: as 6, one writer, or any number of readers\n"),
        std::string::npos);
}

TEST_F(explain, a_link_says_where_it_leads_and_a_name_no_record_may_rule_says_why) {
    platform::real_name link;
    link.asked = "C:\\PUB\\LINK.TXT";
    link.dos_path = "C:\\PAY\\BOSS.DAT";
    link.through_link = link.exists = true;
    link.names = 1;
    // The target's own explanation, with the line that says where the link leads.
    std::string target = explain_rights(rules_, "CLERK", "C:\\PAY\\BOSS.DAT");
    target.insert(target.find("record:"), "link: C:\\PUB\\LINK.TXT leads to C:\\PAY\\BOSS.DAT\n");
    EXPECT_EQ(explain_rights(rules_, "CLERK", link), target);
    link.error = -platform::dos_error::access_denied;
    EXPECT_EQ(explain_rights(rules_, "CLERK", link),
              "read: no (27H FILE NOT FOUND ERROR)\n"
              "write: no (27H FILE NOT FOUND ERROR)\n"
              "record: none (a link on the way leads out of the share)\n"
              "user: CLERK, level 10, groups 1,3, from its password record\n");
    const std::string refused =
        "read: no (2EH PATH NOT FOUND)\nwrite: no (2EH PATH NOT FOUND)\nrecord: none (";
    EXPECT_EQ(explain_rights(rules_, "CLERK", "C:\\PAY\\\\X").substr(0, refused.size()), refused)
        << "a path DOS refuses";
}

TEST(refusal_text, every_code_a_decision_gives_reads_as_the_catalogue_has_it) {
    for (std::uint16_t word : {err_invalid_password, err_login_security, err_not_owner,
                               err_read_security, err_write_security, err_group_security,
                               err_file_not_found, err_path_not_found, err_internal})
        EXPECT_EQ(refusal_text(word), network::net_error_text(word >> 8)) << std::hex << word;
}

}  // namespace
}  // namespace security::testing
