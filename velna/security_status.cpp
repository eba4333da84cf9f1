#include "velna/security_status.h"

#include <cstdio>

#include "platform/link/velna_errors.h"
#include "security/rules/refusal_text.h"
#include "velna/security_rules.h"

namespace velna {

using namespace platform::velna_errors;

std::string login_word_text(std::uint16_t word) {
    char code[8];
    std::snprintf(code, sizeof code, "%02Xh", word >> 8);
    std::string text = word == err_security_file           ? "SECURITY FILE FAILURE"
                       : word == error_word(0x08)           ? "NOT LOGGED IN"
                                                            : std::string(security::refusal_text(word));
    return text + " (" + code + ")";
}

std::string login_answer_text(const node_state& node, const std::string& id) {
    auto all = node.login_results.all();
    auto it = all.find(id);
    if (it == all.end()) return {};
    return "LOGIN    at " + id + " as " + node.prof.user + ": " +
           (it->second ? "refused, " + login_word_text(it->second) : std::string("accepted")) + "\n";
}

std::string security_status_text(const node_state& node) {
    std::string t;
    if (node.security) {
        t += "SECURITY " + node.security->summary() + "\n";
        auto rules = node.security->current();
        const std::uint8_t logoff = rules ? rules->header.defaults.logoff_timeout : 0;
        for (const auto& e : node.logins.current(logoff))
            t += "LOGIN    " + e.user + " from " + e.node + " since " + e.since + ", last request " + e.last + "\n";
    }
    // The superstations this node logs in at with a password, and any that refused it.
    for (const auto& [id, word] : node.login_results.all())
        if (word || node.prof.logins.count(id)) t += login_answer_text(node, id);
    return t;
}

}  // namespace velna
