// Guessing at a superstation's passwords on real nodes: a user whose logins fail again and again
// from one node is held off there, told why, and logged once for it; a success after failures
// is logged with their count; other users and other nodes log in as before.
#include "platform/link/velna_errors.h"
#include "velna/peer/peer_client.h"
#include "velna/testing/node_test_util.h"
#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using namespace platform::velna_errors;

struct login_guessing : security_lan {
    void SetUp() override {
        security_lan::SetUp();
        // TYPIST may log in from WS3 only, with the password KEYS.
        secu->add(security::testing::user_entry("TYPIST", "KEYS", 10, 0, "WS3"));
        test_util::text_with([&] { return net.log("SERVER1"); }, {"read: 2 password"});
    }
    // The answer to one connection's login from a node like id.
    login_answers::answer log_in(const std::string& id, const std::string& user,
                                 const std::string& password) {
        auto node = node_like(id, user, password);
        peer_connection c;
        EXPECT_EQ(c.open(*node, "SERVER1"), 0) << c.failure();
        auto answers = node->login_results.all();
        EXPECT_EQ(answers.count("SERVER1"), 1u);
        return answers["SERVER1"];
    }
};

TEST_F(login_guessing, AUserGuessedAtIsHeldOffFromThatNodeAndNobodyElseIs) {
    // A few mistakes, then the right password: the success says how many came before.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(log_in("WS3", "TYPIST", "KEYZ").word, err_invalid_password);
    EXPECT_EQ(log_in("WS3", "TYPIST", "KEYS").word, 0);
    std::string log =
        test_util::text_with([&] { return net.log("SERVER1"); },
                             {"login of TYPIST from WS3 passed after 3 failed logins"});
    EXPECT_TRUE(test_util::has_line(log, {"login of TYPIST from WS3 passed after 3 failed logins"}))
        << log;

    // Twelve guesses in a row: the sixth on is refused unread, and so is the right password.
    for (int i = 0; i < 12; ++i) {
        auto a = log_in("WS3", "TYPIST", "GUESS" + std::to_string(i));
        EXPECT_EQ(a.word, i < 5 ? err_invalid_password : err_login_security) << i;
        EXPECT_EQ(a.reason.empty(), i < 5) << i << ": " << a.reason;
    }
    auto right = log_in("WS3", "TYPIST", "KEYS");
    EXPECT_EQ(right.word, err_login_security);
    EXPECT_TRUE(right.reason.starts_with("too many failed logins, try again in ") &&
                right.reason.ends_with(" s"))
        << right.reason;

    // Meanwhile another user at another node, another user at this node, and this user's
    // record everywhere else are decided as ever.
    EXPECT_EQ(log_in("WS1", "CLERK", "PAY DAY").word, 0);
    EXPECT_EQ(queue_file("WS1", "C:\\PUBLIC\\P.TXT"), executed);
    EXPECT_EQ(queue_file("WS4", "C:\\PUBLIC\\P.TXT"), executed);
    EXPECT_EQ(log_in("WS3", "TEMP", "").word, 0);
    EXPECT_EQ(log_in("WS1", "TYPIST", "KEYS").word, err_login_security) << "its record names WS3";
    EXPECT_TRUE(log_in("WS1", "TYPIST", "KEYS").reason.empty()) << "not held off at WS1";

    log = test_util::text_with([&] { return net.log("SERVER1"); },
                               {"TYPIST at WS3: 5 failed logins in "});
    EXPECT_TRUE(
        test_util::has_line(log, {"TYPIST at WS3: 5 failed logins in ", " s; held off for 10 s"}))
        << log;
    EXPECT_EQ(test_util::count_of(log, "held off for"), 1u)
        << "one line for the hold-off, not one per try:\n"
        << log;
    EXPECT_TRUE(
        test_util::has_line(log, {"login of TYPIST from WS3 refused: LOGIN SECURITY FAILURE (07h): "
                                  "too many failed logins, try again in "}))
        << log;
    for (const char* word : {"GUESS", "KEYS"}) EXPECT_EQ(log.find(word), std::string::npos) << log;
}

}  // namespace
}  // namespace velna::testing
