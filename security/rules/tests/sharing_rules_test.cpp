// What the sharing attributes decide at the superstation: code 5's private subdirectory of each
// user, code 9 without the security rules, and the line `velna rights` says for each code.
#include "platform/link/velna_errors.h"
#include "rules_fixture.h"
#include "security/rules/access_decision.h"
#include "security/rules/explain_rights.h"
#include "security/rules/private_folder.h"

namespace security::testing {
namespace {

using namespace platform::velna_errors;

class sharing_rules : public security_file_on_disk {
protected:
    void SetUp() override {
        add(user_entry("CLERK", "PW", 10, groups_of({1})));
        add(path_entry("C:\\PRIV\\", {0, 0, 0}, "", 5));
        add(path_entry("C:\\PRIV\\KEPT\\", {0, 0, 0}, "", 6));
        add(path_entry("C:\\PUB\\NOTE.TXT", {0, 0, 0}, "", 5));
        add(path_entry("C:\\FREE\\", {200, 250, groups_of({8})}, "BOSS", 9));
        for (int code = 0; code <= 9; ++code)
            add(path_entry("C:\\CODE" + std::to_string(code) + ".DAT", {0, 0, 0}, "",
                           static_cast<std::uint8_t>(code), 20));
        loaded_rules loaded = load();
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        rules_ = loaded.rules;
    }
    private_folder sent(std::string_view path, std::string_view user) {
        return private_folder_of(rules_, named_as_given(path, 'C'), user);
    }
    rule_set rules_;
};

TEST_F(sharing_rules, code_5_sends_a_file_to_its_users_own_subdirectory_of_its_directory) {
    const struct {
        const char* path;
        const char* user;
        const char* to;  // "" for where it is
    } cases[] = {
        {"C:\\PRIV\\NOTE.TXT", "CLERK", "C:\\PRIV\\CLERK\\NOTE.TXT"},
        {"c:\\priv\\note.txt", "clerk", "C:\\PRIV\\CLERK\\NOTE.TXT"},
        {"C:\\PRIV\\SUB\\X.TXT", "CLERK", "C:\\PRIV\\SUB\\CLERK\\X.TXT"},
        {"C:\\PRIV\\CLERK\\NOTE.TXT", "CLERK", ""},  // its own already
        {"C:\\PRIV\\CLERK\\NOTE.TXT", "TEMP", "C:\\PRIV\\CLERK\\TEMP\\NOTE.TXT"},  // not another's
        {"C:\\PUB\\NOTE.TXT", "TEMP", "C:\\PUB\\TEMP\\NOTE.TXT"},  // a file record's
        {"C:\\PUB\\OTHER.TXT", "TEMP", ""},
        {"C:\\PRIV\\KEPT\\X.TXT", "CLERK", ""},  // a deeper record of another code
        {"C:\\PRIV\\", "CLERK", ""},             // a directory itself
    };
    for (const auto& c : cases) {
        const private_folder p = sent(c.path, c.user);
        EXPECT_EQ(p.error, 0) << c.path;
        EXPECT_EQ(p.path, c.to) << c.path << " for " << c.user;
        if (p.sent()) EXPECT_EQ(p.path.substr(0, p.folder.size()), p.folder);
    }
    EXPECT_EQ(sent("C:\\PRIV\\NOTE.TXT", "CLERK").folder, "C:\\PRIV\\CLERK\\");
    for (const char* odd : {"A.B", "A+B", "LONGNAME9"})
        EXPECT_EQ(sent("C:\\PRIV\\NOTE.TXT", odd).error, err_path_not_found) << odd;
    platform::real_name missing = named_as_given("C:\\PRIV\\NONE\\X.TXT", 'C');
    missing.error = -platform::dos_error::path_not_found;
    EXPECT_FALSE(private_folder_of(rules_, missing, "CLERK").sent())
        << "no such path: nothing sent";
}

TEST_F(sharing_rules, code_9_checks_no_owner_group_or_level) {
    const user_rights clerk = rights_of(rules_, "CLERK");
    for (access_mode mode : {access_mode::read, access_mode::write}) {
        EXPECT_EQ(decide_access(rules_, "C:\\FREE\\X.DAT", "CLERK", clerk, mode).error, 0);
        EXPECT_EQ(
            decide_access(rules_, "C:\\FREE\\X.DAT", "TEMP", rights_of(rules_, "TEMP"), mode).error,
            0);
    }
    governing_record owned;
    owned.owner = "BOSS";
    owned.attribute = 0;
    EXPECT_EQ(access_error(owned, "CLERK", clerk, access_mode::read), err_not_owner)
        << "other codes still do";
}

TEST_F(sharing_rules, velna_rights_says_what_each_code_does_here) {
    const char* said[] = {
        "code 0: one open at a time, across programs and nodes\n",
        "code 1: many opens, one updater; the update right is freed when the updater closes\n",
        "code 2: a range read stays locked until its reader reads another, writes or closes; "
        "another reader waits up to 20 retries\n",
        "code 3: writes only to ranges the writer locked; a lock waits up to 20 retries\n",
        "code 4: update waits up to 20 retries for the readers to close; other opens wait as long "
        "while it holds the file\n",
        // Sent where no record of its own rules it: the record there says how it is shared.
        "code 5: opened as C:\\CLERK\\CODE5.DAT\ncode 6: DOS file sharing",
        "code 6: DOS file sharing: one writer, or any number of readers\n",
        "code 7: many opens, one updater; the update right is freed when every open is closed\n",
        "code 8: as 6, one writer, or any number of readers\n",
        "code 9: no security rules; one writer, or any number of readers\n",
    };
    for (int code = 0; code <= 9; ++code) {
        const std::string text =
            explain_rights(rules_, "CLERK", "C:\\CODE" + std::to_string(code) + ".DAT");
        EXPECT_NE(text.find(said[code]), std::string::npos) << text;
    }
    // Under code 5 the decisions and the record are those of the file it is opened as.
    const std::string note = explain_rights(rules_, "CLERK", "C:\\PRIV\\NOTE.TXT");
    EXPECT_NE(note.find("record: directory C:\\PRIV\\\nlevels"), std::string::npos) << note;
    EXPECT_NE(note.find("code 5: opened as C:\\PRIV\\CLERK\\NOTE.TXT\n"), std::string::npos)
        << note;
    EXPECT_NE(explain_rights(rules_, "CLERK", "C:\\PRIV\\CLERK\\NOTE.TXT")
                  .find("code 5: opened where it is, in the user's own subdirectory\n"),
              std::string::npos);
    const std::string odd = explain_rights(rules_, "A.B", "C:\\PRIV\\NOTE.TXT");
    EXPECT_EQ(odd.substr(0, 24), "read: no (2EH PATH NOT F") << odd;
    EXPECT_NE(odd.find("code 5: no subdirectory may bear the name A.B\n"), std::string::npos)
        << odd;
}

}  // namespace
}  // namespace security::testing
