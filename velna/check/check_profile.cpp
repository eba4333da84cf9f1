// The profile on disk, read as velnad would read it at its next start: whatever would refuse
// that start is a FAIL naming its line and key; a profile that would start but says other than
// the one running is a warning naming what differs.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <functional>

#include "security/rules/load_rules.h"
#include "velna/check/check_table.h"
#include "velna/peer/identity.h"
#include "velna/peer/key.h"
#include "velna/peer/login_password.h"

namespace velna {

namespace {

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What refuses a start: the key it names, and why.
struct start_fault {
    std::string key;
    std::string why;
};

// The loaders' refusals name their key first already; it is named once.
start_fault fault(std::string key, const std::string& error) {
    std::string why = error.starts_with(key + ": ") ? error.substr(key.size() + 2) : error;
    return {std::move(key), std::move(why)};
}

// What the start reads besides the profile, in the order it reads it: the keys, the clock,
// each password of [logins], the security file, the spool folder. False and the fault.
bool start_files_readable(const profile& p, start_fault& f) {
    std::string error;
    lan_key key;
    if (!p.key_file.empty() && !load_key(p.key_file, key, error))
        return f = fault("node.key_file", error), false;
    if (!p.identity_file.empty() && !node_identity::load(p.identity_file, error))
        return f = fault("node.identity_file", error), false;
    if (!platform::dos_clock(p.clock).check(error)) return f = fault("node.clock", error), false;
    for (const auto& [id, file] : p.logins) {
        login_password password;
        if (!load_login_password(file, "logins." + id, password, error))
            return f = fault("logins." + id, error), false;
    }
    if (!p.security_file.empty()) {
        // As velnad reads it: where a link leads. A file VNSECU holds open does not refuse a start.
        char real[PATH_MAX];
        const char* at = ::realpath(p.security_file.c_str(), real) ? real : p.security_file.c_str();
        const char first_share = p.shares.empty() ? 'C' : p.shares.begin()->first;
        security::loaded_rules rules = security::load_rule_set(at, first_share);
        if (!rules.ok() && rules.failure != security::load_failure::in_use)
            return f = fault("node.security_file", rules.message), false;
    }
    struct stat st {};
    if (p.superstation && !p.spool_dir.empty() && ::stat(p.spool_dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return f = {"node.spool_dir", p.spool_dir + " is not a folder"}, false;
        if (st.st_mode & (S_IWGRP | S_IWOTH))
            return f = {"node.spool_dir", p.spool_dir + " can be written by group or others (" +
                                              mode_text(st.st_mode) + ")"},
                   false;
    }
    return true;
}

// Keys of a table that were added, changed or removed: "peers.WS3 added".
template <typename Map>
void table_changes(const std::string& table, const Map& was, const Map& now,
                   const std::function<std::string(const typename Map::key_type&)>& name,
                   std::vector<std::string>& out) {
    for (const auto& [k, v] : now) {
        auto it = was.find(k);
        if (it == was.end())
            out.push_back(table + "." + name(k) + " added");
        else if (!(it->second == v))
            out.push_back(table + "." + name(k) + " changed");
    }
    for (const auto& entry : was)
        if (!now.count(entry.first)) out.push_back(table + "." + name(entry.first) + " removed");
}

// What the profile now says other than the running one, key by key.
std::vector<std::string> changes(const profile& was, const profile& now) {
    std::vector<std::string> out;
    auto field = [&](const char* key, bool same) {
        if (!same) out.push_back(key);
    };
    field("node.id", was.node_id == now.node_id);
    field("node.user", was.user == now.user);
    field("node.superstation", was.superstation == now.superstation);
    field("node.edition", was.redirector == now.redirector);
    field("node.socket", was.socket == now.socket);
    field("node.unix_users", was.unix_users == now.unix_users);
    field("node.listen", was.listen == now.listen);
    field("node.identity_file", was.identity_file == now.identity_file);
    field("node.key_file", was.key_file == now.key_file);
    field("node.clock", was.clock == now.clock);
    field("node.spool_dir", was.spool_dir == now.spool_dir);
    field("node.security_file", was.security_file == now.security_file);
    field("node.security_check_ms", was.security_check_ms == now.security_check_ms);
    field("node.peer_timeout_ms", was.peer_timeout_ms == now.peer_timeout_ms);
    auto letter = [](char c) { return std::string(1, c); };
    auto port = [](int n) { return "LPT" + std::to_string(n); };
    auto id = [](const std::string& s) { return s; };
    table_changes<std::map<char, std::string>>("shares", was.shares, now.shares, letter, out);
    table_changes<std::map<int, std::string>>("printers", was.printers, now.printers, port, out);
    table_changes<std::map<std::string, peer_entry>>("peers", was.peers, now.peers, id, out);
    table_changes<std::map<int, mount>>("mounts", was.mounts, now.mounts, port, out);
    table_changes<std::map<std::string, std::string>>("logins", was.logins, now.logins, id, out);
    table_changes<std::map<char, shared_drive>>("drives", was.drives, now.drives, letter, out);
    if (out.empty() && !(was == now)) out.push_back("other settings");
    return out;
}

std::string summary(const profile& p) {
    std::string detail = "node " + p.node_id + ", user " + p.user + ", " +
                         (p.superstation ? "superstation" : "workstation") +
                         (p.redirector ? " (redirector)" : "") + ", " +
                         count(p.peers.size(), "peer", "peers");
    if (p.superstation)
        detail += ", " + count(p.printers.size(), "printer", "printers") + ", " +
                  count(p.shares.size(), "share", "shares");
    if (!p.mounts.empty()) detail += ", " + count(p.mounts.size(), "mount", "mounts");
    return detail;
}

}  // namespace

check_lines check_profile(const node_state& node) {
    const std::string& path = node.profile_path;
    const std::string what = "profile " + path;
    auto line = [](check_line l) { return check_lines{identified("profile", std::move(l))}; };
    const std::string runs = "; the node runs it as it read it at its start";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return line(fail_line(what, "no longer there: a restart is refused" + runs,
                              "put it back before velnad restarts"));
    profile next;
    std::string error;
    if (!load_profile(path, next, error)) {
        // "line 6" of "line 6: node.spol_dir: unknown key" or "line 6, column 3: ..."
        std::string at =
            error.starts_with("line ") ? error.substr(0, error.find_first_of(":,")) : "the fault";
        return line(fail_line(what, error + ": a restart is refused" + runs,
                              "correct " + at + " of " + path +
                                  " before velnad restarts (velnad --profile " + path +
                                  " says the same)"));
    }
    if (start_fault f; !start_files_readable(next, f)) {
        int at = profile_key_line(path, f.key);
        std::string where = (at > 0 ? "line " + std::to_string(at) + ": " : "") + f.key;
        return line(fail_line(what, where + ": " + f.why + ": a restart is refused" + runs,
                              "mend " + f.key + " before velnad restarts"));
    }
    std::vector<std::string> changed = changes(node.prof, next);
    if (!changed.empty())
        return line(warn_line(
            what, "changed since velnad read it: " + joined(changed) + runs,
            "restart velnad to apply it (systemctl restart velnad@" + node.prof.node_id + ")"));
    std::int64_t mtime_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    bool rewritten = mtime_ns != node.profile_mtime_ns ||
                     static_cast<std::int64_t>(st.st_size) != node.profile_size;
    return line(ok_line(
        what, summary(node.prof) +
                  (rewritten ? "; written since velnad read it, to the same settings" : "")));
}

}  // namespace velna
