#include "velna/security/security_status.h"

#include "platform/link/velna_errors.h"
#include "velna/peer/peer_login.h"
#include "velna/security/security_rules.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

std::string login_answer_line(const security_node& node, const std::string& id,
                              const login_answers::answer& a) {
    return "LOGIN    at " + id + " as " + node.prof.user + ": " +
           (a.word ? "refused, " + login_refusal_text(a) : std::string("accepted")) + "\n";
}

}  // namespace

std::vector<login_table::entry> logged_in_now(const security_node& node) {
    if (!node.security) return {};
    auto rules = node.security->current();
    const std::uint8_t logoff = rules ? rules->header.defaults.logoff_timeout : 0;
    return node.logins.current(logoff, node.clock.instant());
}

std::map<std::string, login_answers::answer> reported_logins(const security_node& node) {
    auto all = node.login_results.all();
    std::erase_if(all, [&](const auto& entry) {
        return !entry.second.word && !node.prof.logins.count(entry.first);
    });
    return all;
}

std::string login_answer_text(const security_node& node, const std::string& id) {
    auto all = node.login_results.all();
    auto it = all.find(id);
    return it == all.end() ? std::string() : login_answer_line(node, id, it->second);
}

std::string security_status_text(const security_node& node) {
    std::string t;
    if (node.security) t += "SECURITY " + node.security->summary() + "\n";
    for (const auto& e : logged_in_now(node))
        t += "LOGIN    " + e.user + " from " + e.node + " since " + e.since + ", last request " +
             e.last + "\n";
    for (const auto& [id, answer] : reported_logins(node)) t += login_answer_line(node, id, answer);
    return t;
}

}  // namespace velna
