// The login checks of a password record, in their order.
#include "security/rules/login_decision.h"

#include <sodium.h>

#include "platform/link/velna_errors.h"
#include "security/rules/rule_keys.h"

namespace security {
namespace {

constexpr std::size_t name_width = 8;
constexpr std::size_t node_width = 12;

bool password_matches(const password_record& r, std::optional<std::string_view> given) {
    const std::string stored = stored_key(r.user_password);
    const std::optional<std::string> key = fixed_key(given.value_or(""), name_width);
    // A password longer than the field is wrong; it is still compared, so it takes as long.
    const std::string compared = key.value_or(std::string(name_width, '\0'));
    const bool same = sodium_memcmp(stored.data(), compared.data(), name_width) == 0;
    return same && key.has_value();
}

bool node_matches(const password_record& r, std::string_view node_id) {
    const std::string stored = stored_key(r.node_id);
    if (stored == "*" + std::string(node_width - 1, ' ')) return true;
    const std::optional<std::string> key = fixed_key(node_id, node_width);
    return key && !node_id.empty() && *key == stored;
}

}  // namespace

user_rights rights_of(const rule_set& rules, std::string_view user) {
    user_rights out;
    if (const std::optional<std::string> name = fixed_key(user, name_width)) {
        for (const login_rule& rule : rules.passwords) {
            if (stored_key(rule.record.user_name) != *name) continue;
            out.security = rule.record.user_security;
            out.groups = rule.record.user_groups;
            out.record = rule;
            return out;
        }
    }
    out.security = rules.header.defaults.user_security;
    out.groups = rules.header.defaults.user_groups;
    return out;
}

login_decision decide_login(const rule_set& rules, std::string_view user,
                            std::optional<std::string_view> password, std::string_view node_id) {
    using namespace platform::velna_errors;
    login_decision out;
    out.rights = rights_of(rules, user);
    if (!out.rights.record) return out;
    const password_record& r = out.rights.record->record;
    if (!password_matches(r, password))
        out.error = err_invalid_password;
    else if (!node_matches(r, node_id))
        out.error = err_login_security;
    return out;
}

}  // namespace security
