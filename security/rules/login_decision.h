// Who a user is at this superstation: the user's password record, if the file has one, decides
// the login and gives the user's level and groups; without one the default record gives them.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "security/rules/rule_set.h"

namespace security {

// A user's security level and groups and where they came from.
struct user_rights {
    std::uint8_t security = 0;
    std::uint8_t groups = 0;
    std::optional<login_rule> record;  // none: the default record's
};

// The first live password record whose user name is the user's (upper case, blank-filled to 8),
// else the default record. No password or node is checked.
user_rights rights_of(const rule_set& rules, std::string_view user);

struct login_decision {
    std::uint16_t error = 0;  // 0, or err_invalid_password / err_login_security
    user_rights rights;
    bool allowed() const { return error == 0; }
};

// With a password record: first the password must be the record's (upper case, blank-filled to
// 8, compared in constant time; none counts as blank), then the record's node must be the peer's
// node ID or "*". An ID longer than the record's 12 characters can match only "*". Without a
// record the login is allowed with the default record's level and groups.
login_decision decide_login(const rule_set& rules, std::string_view user,
                            std::optional<std::string_view> password, std::string_view node_id);

}  // namespace security
