#include "velna/security/security_status.h"

#include "platform/link/velna_errors.h"
#include "velna/peer/peer_login.h"
#include "velna/security/security_rules.h"

namespace velna {

using namespace platform::velna_errors;

std::string login_answer_text(const security_node& node, const std::string& id) {
    auto all = node.login_results.all();
    auto it = all.find(id);
    if (it == all.end()) return {};
    return "LOGIN    at " + id + " as " + node.prof.user + ": " +
           (it->second.word ? "refused, " + login_refusal_text(it->second) : std::string("accepted")) + "\n";
}

std::string security_status_text(const security_node& node) {
    std::string t;
    if (node.security) {
        t += "SECURITY " + node.security->summary() + "\n";
        auto rules = node.security->current();
        const std::uint8_t logoff = rules ? rules->header.defaults.logoff_timeout : 0;
        for (const auto& e : node.logins.current(logoff, node.clock.instant()))
            t += "LOGIN    " + e.user + " from " + e.node + " since " + e.since + ", last request " + e.last + "\n";
    }
    // The superstations this node logs in at with a password, and any that refused it.
    for (const auto& [id, answer] : node.login_results.all())
        if (answer.word || node.prof.logins.count(id)) t += login_answer_text(node, id);
    return t;
}

}  // namespace velna
