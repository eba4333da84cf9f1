// The daemon's own checks: the sockets its programs would call, the profile it runs, its clock.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/link/velna_socket.h"
#include "velna/check/check_table.h"

namespace velna {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool variable_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

check_lines check_sockets(const node_state& node) {
    check_lines out;
    const profile& p = node.prof;
    for (const auto& path : node.sockets) {
        std::string why;
        if (!platform::trusted_socket_folder(path, ::geteuid(), why))
            out.push_back(
                fail_line("socket " + path, "programs will not take it: " + why,
                          "place it in a folder only root or velnad's account may write"));
    }
    if (!p.socket.empty() || variable_set("VELNA_SOCKET")) {
        std::string chosen = p.socket.empty() ? "VELNA_SOCKET" : "the profile's node.socket";
        out.push_back(ok_line("socket " + joined(node.sockets),
                              chosen + " places it: programs find it with VELNA_SOCKET set to it"));
        return out;
    }
    // Each account's programs follow the rule to a socket: this node's, or another node's
    // that comes first.
    for (uid_t uid : p.unix_users) {
        std::string login = platform::login_name(uid);
        std::string rule = platform::default_socket_path(uid);
        if (std::find(node.sockets.begin(), node.sockets.end(), rule) != node.sockets.end())
            out.push_back(
                ok_line("socket for " + login, login + "'s programs find this node at " + rule));
        else
            out.push_back(fail_line(
                "socket for " + login,
                login + "'s programs look at " + rule + ", where this node does not listen",
                "stop the node there, or drop " + login + " from one node's unix_users"));
    }
    return out;
}

check_lines check_profile(const node_state& node) {
    const profile& p = node.prof;
    std::string what = "profile " + node.profile_path;
    struct stat st {};
    if (::stat(node.profile_path.c_str(), &st) != 0)
        return {warn_line(what, "no longer there; the node runs what it read at its start",
                          "put it back before the node starts again")};
    std::int64_t mtime_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (mtime_ns != node.profile_mtime_ns ||
        static_cast<std::int64_t>(st.st_size) != node.profile_size)
        return {
            warn_line(what, "changed since velnad read it; the node runs it as it was",
                      "restart velnad to apply it (systemctl restart velnad@" + p.node_id + ")")};
    std::string detail = "node " + p.node_id + ", user " + p.user + ", " +
                         (p.superstation ? "superstation" : "workstation") +
                         (p.redirector ? " (redirector)" : "") + ", " +
                         count(p.peers.size(), "peer", "peers");
    if (p.superstation)
        detail += ", " + count(p.printers.size(), "printer", "printers") + ", " +
                  count(p.shares.size(), "share", "shares");
    if (!p.mounts.empty()) detail += ", " + count(p.mounts.size(), "mount", "mounts");
    return {ok_line(what, detail)};
}

check_lines check_clock(const node_state& node) {
    const std::string& setting = node.prof.clock;
    if (setting.empty())
        return {ok_line("clock", "the host's, no offset; setting the date or time is refused")};
    if (setting == "system")
        return {ok_line("clock", "the host's own: setting the date sets the host's clock")};
    std::string what = "clock " + setting;
    std::string error;
    if (!node.clock.check(error))
        return {fail_line(what, error,
                          "write the node's offset in seconds into it, or remove it for none")};
    platform::dos_date d;
    platform::dos_time t;
    node.clock.now(d, t);
    char now[48];
    std::snprintf(now, sizeof now, "the node's time is %04d-%02d-%02d %02d:%02d:%02d", d.year,
                  d.month, d.day, t.hour, t.minute, t.second);
    struct stat st {};
    if (::stat(setting.c_str(), &st) != 0)
        return {ok_line(what, std::string(now) + ", no offset set yet")};
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return {warn_line(what, std::string(now) + "; group or others may set it",
                          "chmod go-w " + setting)};
    return {ok_line(what, now)};
}

}  // namespace velna
