// The logins one peer connection makes at this superstation. The peer's node ID is the one its
// handshake proved between pinned nodes, or the one it claims on a shared-key LAN. The password
// of the connection's login message is kept while the connection lasts, so every request on
// it is decided by the rules in force when it comes: a security file read again applies at once.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "security/rules/login_decision.h"
#include "velna/peer/login_password.h"
#include "velna/peer/peer_wire_rules.h"
#include "velna/security/security_node.h"

namespace velna {

class peer_logins {
public:
    peer_logins(const security_node& node, std::string peer_id) : node_(node), peer_id_(std::move(peer_id)) {}

    // The login message, answered with its decision.
    std::uint16_t log_in(const peer_wire::login& l);
    // A connection logs in once: a second login message is a guess at another password.
    bool logged_in() const { return logged_in_; }
    // Whether user may act here now: 0 and the user's level and groups, or the error word of the
    // refusal (03h, 07h; 20h while the security file cannot be read). Without a security file
    // everyone may.
    std::uint16_t admit(const std::string& user, security::user_rights* rights = nullptr);
    // For requests that name no user (the operator's): the login message's user, and 08h
    // without one.
    std::uint16_t admit_login_user();

private:
    void refused(const std::string& user, std::uint16_t word);

    const security_node& node_;
    const std::string peer_id_;
    std::string user_;  // the login message's, upper case; empty before one came
    login_password password_;
    bool logged_in_ = false;
    std::set<std::pair<std::string, std::uint16_t>> told_;  // refusals logged for this connection
};

}  // namespace velna
