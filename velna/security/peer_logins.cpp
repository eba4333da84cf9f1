#include "velna/security/peer_logins.h"

#include "platform/link/velna_errors.h"
#include "velna/base/clock_stamp.h"
#include "velna/base/log.h"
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

// What one connection remembers of the names its requests give: a peer may name a new user
// with every request, so beyond this many it remembers no more, and treats the others each
// time as if they were new.
constexpr std::size_t names_per_connection = 64;

template <typename T>
bool first_time(std::set<T>& seen, const T& what) {
    if (seen.count(what)) return false;
    if (seen.size() < names_per_connection) seen.insert(what);
    return true;
}

// Whole seconds, rounded up: a hold-off of a moment is still said as one.
long seconds_of(login_holds::clock::duration d) {
    return std::max<long>(1, std::chrono::ceil<std::chrono::seconds>(d).count());
}

}  // namespace

std::string login_source::name() const { return address.empty() ? node : node + " (" + address + ")"; }

std::uint16_t peer_logins::log_in(const peer_wire::login& l) {
    renewing_ = lapsed_;
    logged_in_ = true;
    lapsed_ = false;
    user_ = upper(peer_wire::id_of(l.user));
    password_.text = l.password;
    last_request_ = {};
    std::uint16_t word = decide(user_, nullptr, login_reason_);
    if (renewing_ && word == 0)
        log_line(node_.prof.node_id, "login of " + peer_wire::printable(user_) + " from " +
                                         peer_wire::printable(source_.name()) + " renewed after it lapsed");
    renewing_ = false;
    return word;
}

bool peer_logins::lapses(const security::rule_set& rules, login_table::clock::time_point now) {
    // 0: never; 255: each request is its own login, decided afresh by the connection's login,
    // so it never lapses between requests (and says nothing, as VNSECU's default must not fill
    // the log).
    const std::uint8_t minutes = rules.header.defaults.logoff_timeout;
    if (minutes == 0 || minutes == 255 || last_request_ == login_table::clock::time_point{}) return false;
    if (!login_table::lapsed(last_request_, minutes, now)) return false;
    lapsed_ = true;
    node_.logins.refused(peer_id_, user_);
    log_line(node_.prof.node_id, "login of " + peer_wire::printable(user_) + " from " +
                                     peer_wire::printable(source_.name()) + " lapsed: " +
                                     std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") +
                                     " without a request");
    return true;
}

std::uint16_t peer_logins::admit_login_user() {
    if (!node_.security) return 0;
    if (user_.empty()) return err_not_logged_in;
    return admit(user_);
}

std::uint16_t peer_logins::admit(const std::string& user, security::user_rights* rights) {
    std::string why;
    return decide(upper(user), rights, why);
}

std::uint16_t peer_logins::decide(const std::string& name, security::user_rights* rights, std::string& why) {
    if (!node_.security) return 0;
    auto rules = node_.security->current();
    if (!rules) {
        refused(name, err_security_file);
        return err_security_file;
    }
    // A user this connection proved is not cut off by a hold-off begun since.
    if (!proved_.count(name)) {
        if (long left = node_.holds.held_off(source_.key(), name)) {
            why = "too many failed logins, try again in " + std::to_string(left) + " s";
            node_.logins.refused(peer_id_, name);
            refused(name, err_login_security, why);
            return err_login_security;
        }
    }
    const auto now = node_.clock.instant();
    const bool own = !user_.empty() && name == user_;
    if (own && (lapsed_ || lapses(*rules, now))) return err_not_logged_in;
    // Only the login message's user has a password on this connection.
    std::optional<std::string_view> password;
    if (!user_.empty() && name == user_) password = password_.text;
    security::login_decision d = security::decide_login(*rules, name, password, peer_id_);
    if (!d.allowed()) {
        node_.logins.refused(peer_id_, name);
        refused(name, d.error);
        if (d.error == err_invalid_password) failed(name);
        return d.error;
    }
    passed(name);
    if (own) last_request_ = now;
    node_.logins.request(peer_id_, name, rules->header.defaults.logoff_timeout, clock_stamp(node_.clock), now);
    if (rights) *rights = d.rights;
    return 0;
}

// A connection tries one password per user, however many of its requests repeat it. The line of
// a hold-off is logged whatever the limiter says: it stands for many refusals.
void peer_logins::failed(const std::string& name) {
    if (!first_time(tried_, name)) return;
    auto hold = node_.holds.failed(source_.key(), name);
    if (!hold) return;
    std::string who = peer_wire::printable(name) + " at " + peer_wire::printable(source_.name());
    log_warning(node_.prof.node_id, who + ": " + std::to_string(hold->failures) + " failed logins in " +
                                        std::to_string(seconds_of(hold->over)) + " s; held off for " +
                                        std::to_string(seconds_of(hold->length)) + " s");
}

void peer_logins::passed(const std::string& name) {
    if (!first_time(proved_, name)) return;
    if (std::size_t before = node_.holds.passed(source_.key(), name))
        log_warning(node_.prof.node_id, "login of " + peer_wire::printable(name) + " from " +
                                            peer_wire::printable(source_.name()) + " passed after " +
                                            std::to_string(before) + " failed logins");
}

// Once per connection, user and cause; a stranger's connections are limited by the node's
// limiter. The password is never part of it.
void peer_logins::refused(const std::string& user, std::uint16_t word, const std::string& why) {
    if (!first_time(told_, {user, word})) return;
    node_.refusals->line(node_.prof.node_id, "login of " + peer_wire::printable(user) + " from " +
                                                 peer_wire::printable(source_.name()) + " refused: " +
                                                 login_word_text(word) + (why.empty() ? "" : ": " + why));
}

bool answer_login(peer_logins& logins, const platform::velna_frame& f, std::vector<std::uint8_t>& out) {
    peer_wire::login l;
    if (logins.logged_in() || !peer_wire::decode(f.payload, l)) return false;
    std::uint16_t word = logins.log_in(l);
    out = peer_wire::encode(peer_wire::login_answer{word, logins.login_reason()});
    return true;
}

}  // namespace velna
