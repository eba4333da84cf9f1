// The logins one peer connection makes at this superstation. The peer's node ID is the one its
// handshake proved between pinned nodes, or the one it claims on a shared-key LAN. The password
// of the connection's login message is kept while the connection lasts, so every request on
// it is decided by the rules in force when it comes: a security file read again applies at once.
// Failed logins are counted per source and user (login_holds.h): a user held off from the
// connection's source is refused without the password being looked at.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/link/velna_frame.h"
#include "security/rules/login_decision.h"
#include "velna/peer/login_password.h"
#include "velna/peer/peer_wire_rules.h"
#include "velna/security/security_node.h"

namespace velna {

// Where a connection's logins come from: a pinned peer's proven node ID, else the node ID it
// claims on a shared-key LAN together with the address it calls from.
struct login_source {
    std::string node;
    std::string address;  // empty for a pinned peer: its key proved who it is

    // For the table of failed logins; a pinned node and a claim of its ID are two sources.
    std::string key() const { return address.empty() ? node : node + '\n' + address; }
    // "WS3", or "WS3 (192.168.1.7)" for a claim.
    std::string name() const;
};

class peer_logins {
public:
    peer_logins(const security_node& node, std::string peer_id, login_source source)
        : node_(node), peer_id_(std::move(peer_id)), source_(std::move(source)) {}

    // The login message, answered with its decision.
    std::uint16_t log_in(const peer_wire::login& l);
    // Why the login message was refused beyond its word: for a hold-off "too many failed
    // logins, try again in 10 s"; empty otherwise.
    const std::string& login_reason() const { return login_reason_; }
    // A connection logs in once: a second login message is a guess at another password, unless
    // the first login lapsed (the security file's logoff time-out passed without a request).
    bool logged_in() const { return logged_in_ && !lapsed_; }
    // Whether user may act here now: 0 and the user's level and groups, or the error word of the
    // refusal (03h, 07h; 20h while the security file cannot be read). Without a security file
    // everyone may.
    std::uint16_t admit(const std::string& user, security::user_rights* rights = nullptr);
    // For requests that name no user (the operator's): the login message's user, and 08h
    // without one.
    std::uint16_t admit_login_user();

private:
    std::uint16_t decide(const std::string& name, security::user_rights* rights, std::string& why);
    // Whether the login's minutes without a request have passed by now: its requests are then
    // answered 08h until it logs in again.
    bool lapses(const security::rule_set& rules, login_table::clock::time_point now);
    void failed(const std::string& name);
    void passed(const std::string& name);
    void refused(const std::string& user, std::uint16_t word, const std::string& why = {});

    const security_node& node_;
    const std::string peer_id_;
    const login_source source_;
    std::string user_;  // the login message's, upper case; empty before one came
    login_password password_;
    bool logged_in_ = false;
    std::string login_reason_;
    // The login message's user's last request let through, by the node's clock; whether the
    // login lapsed since, and whether a lapse is being renewed by a new login message.
    login_table::clock::time_point last_request_{};
    bool lapsed_ = false, renewing_ = false;
    // Each remembers a few dozen names at most (peer_logins.cpp). The refusals logged for this
    // connection; the users whose password it has tried (each counts once, however many
    // requests repeat it), and those it proved: a hold-off begun afterwards does not cut them
    // off.
    std::set<std::pair<std::string, std::uint16_t>> told_;
    std::set<std::string> tried_, proved_;
};

// The login message on a connection, answered with its word and its reason; false when it is
// malformed or the connection has logged in already.
bool answer_login(peer_logins& logins, const platform::velna_frame& f, std::vector<std::uint8_t>& out);

}  // namespace velna
