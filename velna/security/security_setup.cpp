#include "velna/security/security_setup.h"

#include "velna/base/log.h"
#include "velna/security/security_rules.h"

namespace velna {

bool start_security(security_node& node, std::string& error) {
    const profile& p = node.prof;
    for (const auto& [id, file] : p.logins) {
        if (!load_login_password(file, "logins." + id, node.passwords[id], error)) return false;
        if (!pinned(p.peers.at(id)))
            log_warning(p.node_id, "logins." + id + ": " + id +
                                       " is not pinned: this user's password there goes to whoever holds the LAN key");
    }
    if (p.security_file.empty()) return true;
    const char first_share = p.shares.empty() ? 'C' : p.shares.begin()->first;
    auto rules = security_rules::open(p.security_file, first_share, p.node_id, node.clock, error);
    if (!rules) return error = "node.security_file: " + error, false;
    node.security = std::move(rules);
    node.security->watch(std::chrono::milliseconds(p.security_check_ms));
    std::string unpinned;
    for (const auto& [id, e] : p.peers)
        if (!pinned(e)) unpinned += (unpinned.empty() ? "" : ", ") + id;
    if (!unpinned.empty())
        log_warning(p.node_id, "the security file's node rules are only as strong as the shared LAN key for " +
                                   unpinned + ": the node IDs they claim are taken on trust");
    return true;
}

std::string reload_security(const security_node& node) {
    if (!node.security) return "SIGHUP: nothing to read again; the profile is read only at start";
    node.security->reload();
    return "SIGHUP: security file " + node.security->path() + " read again; the profile is read only at start";
}

}  // namespace velna
