#include "velna/security/peer_logins.h"

#include "platform/link/velna_errors.h"
#include "velna/base/clock_stamp.h"
#include "velna/peer/peer_login.h"
#include "velna/security/security_rules.h"
#include "velna/security/security_status.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::uint16_t peer_logins::log_in(const peer_wire::login& l) {
    logged_in_ = true;
    user_ = upper(peer_wire::id_of(l.user));
    password_.text = l.password;
    return admit(user_);
}

std::uint16_t peer_logins::admit_login_user() {
    if (!node_.security) return 0;
    if (user_.empty()) return err_not_logged_in;
    return admit(user_);
}

std::uint16_t peer_logins::admit(const std::string& user, security::user_rights* rights) {
    if (!node_.security) return 0;
    auto rules = node_.security->current();
    const std::string name = upper(user);
    if (!rules) {
        refused(name, err_security_file);
        return err_security_file;
    }
    // Only the login message's user has a password on this connection.
    std::optional<std::string_view> password;
    if (!user_.empty() && name == user_) password = password_.text;
    security::login_decision d = security::decide_login(*rules, name, password, peer_id_);
    if (!d.allowed()) {
        node_.logins.refused(peer_id_, name);
        refused(name, d.error);
        return d.error;
    }
    node_.logins.request(peer_id_, name, rules->header.defaults.logoff_timeout, clock_stamp(node_.clock));
    if (rights) *rights = d.rights;
    return 0;
}

// Once per connection, user and cause; a stranger's connections are limited by the node's
// limiter. The password is never part of it.
void peer_logins::refused(const std::string& user, std::uint16_t word) {
    if (!told_.insert({user, word}).second) return;
    node_.refusals->line(node_.prof.node_id, "login of " + peer_wire::printable(user) + " from " +
                                                 peer_wire::printable(peer_id_) + " refused: " + login_word_text(word));
}

}  // namespace velna
