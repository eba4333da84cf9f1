// A security file made with VNSECU's own screens, as an administrator makes it, applied: CLERK
// may log in from WS1 only, and may read but not write the payroll directory.
#include "platform/link/velna_errors.h"
#include "security/rules/explain_rights.h"
#include "security/rules/load_rules.h"
#include "security/rules/login_decision.h"
#include "security/tests/vnsecu_fixture.h"

namespace security::testing {
namespace {

using namespace platform::velna_errors;

class entered_with_vnsecu : public vnsecu_run {};

TEST_F(entered_with_vnsecu, the_records_typed_are_the_rules_applied) {
    press({k::f1});
    open_as("C:\\SEC.DAT", "admin");
    press({k::f9});
    enter("clerk");
    enter("pay day");
    enter("10");
    enter("1");
    enter("ws1");
    press({k::f5, k::f8});
    enter("c:\\payroll");
    enter("6");
    press({k::enter});  // no owner
    enter("5");
    enter("50");
    enter("1,2");
    press({k::enter});
    press({k::f5, k::f5, k::f4});  // the changed file is sorted as VNSECU ends
    ASSERT_EQ(run(), 2);

    loaded_rules loaded = load_rule_set((tree_.drive('C') / "SEC.DAT").string(), 'C');
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    EXPECT_EQ(loaded.rules.header.dir_section, 34u) << "sorted";
    EXPECT_TRUE(decide_login(loaded.rules, "CLERK", "PAY DAY", "WS1").allowed());
    EXPECT_EQ(decide_login(loaded.rules, "CLERK", "PAYDAY", "WS1").error, err_invalid_password);
    EXPECT_EQ(decide_login(loaded.rules, "CLERK", "pay day", "WS2").error, err_login_security);
    EXPECT_EQ(explain_rights(loaded.rules, "CLERK", "C:\\PAYROLL\\JUNE.DAT"),
              "read: yes\n"
              "write: no (1EH WRITE SEC NOT PASSED)\n"
              "record: directory C:\\PAYROLL\\\n"
              "levels: read 5, write 50\n"
              "groups: 1,2\n"
              "owner: none\n"
              "attribute: 6 DOS file sharing\n"
              "code 6: DOS file sharing: one writer, or any number of readers\n"
              "user: CLERK, level 10, groups 1, from its password record\n");
}

}  // namespace
}  // namespace security::testing
