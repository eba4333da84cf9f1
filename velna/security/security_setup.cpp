#include "velna/security/security_setup.h"

#include "velna/base/log.h"
#include "velna/security/security_rules.h"

namespace velna {

bool start_security(security_node& node, std::string& error) {
    const profile& p = node.prof;
    if (!node.passwords.load(p.logins, p.node_id, node.clock, error)) return false;
    for (const auto& [id, file] : p.logins)
        if (!pinned(p.peers.at(id)))
            log_warning(p.node_id, "logins." + id + ": " + id +
                                       " is not pinned: this user's password there goes to whoever holds the LAN key");
    // A connection kept from before a password changed is logged in with the old one: the next
    // request after a file is corrected goes on a new connection, which logs in with the new.
    node.passwords.watch(std::chrono::milliseconds(p.security_check_ms),
                         [&node] { node.pool.clear(); });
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
    node.passwords.read_again(true);
    std::string read;
    if (node.security) {
        node.security->reload();
        read = "security file " + node.security->path();
    }
    if (!node.prof.logins.empty())
        read += (read.empty() ? "" : " and ") + std::string("the passwords of [logins]");
    if (read.empty()) return "SIGHUP: nothing to read again; the profile is read only at start";
    return "SIGHUP: " + read + " read again; the profile is read only at start";
}

}  // namespace velna
