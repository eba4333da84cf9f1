// The daemon's own checks: the sockets its programs would call, and its clock.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/link/velna_socket.h"
#include "velna/check/check_table.h"

namespace velna {

namespace {

bool variable_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

check_lines check_sockets(const node_state& node) {
    check_lines out;
    const profile& p = node.prof;
    for (std::size_t i = 0; i < node.sockets.size(); ++i) {
        const std::string& path = node.sockets[i];
        std::string why;
        if (!platform::trusted_socket_folder(path, ::geteuid(), why))
            out.push_back(identified(
                "socket.folder." + std::to_string(i + 1),
                fail_line("socket " + path, "programs will not take it: " + why,
                          "place it in a folder only root or velnad's account may write")));
    }
    if (!p.socket.empty() || variable_set("VELNA_SOCKET")) {
        std::string chosen = p.socket.empty() ? "VELNA_SOCKET" : "the profile's node.socket";
        out.push_back(identified(
            "socket",
            ok_line("socket " + joined(node.sockets),
                    chosen + " places it: programs find it with VELNA_SOCKET set to it")));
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
        out.back().id = "socket.user." + login;
    }
    return out;
}

check_lines check_clock(const node_state& node) {
    const std::string& setting = node.prof.clock;
    auto line = [](check_line l) { return check_lines{identified("clock", std::move(l))}; };
    if (setting.empty())
        return line(ok_line("clock", "the host's, no offset; setting the date or time is refused"));
    if (setting == "system")
        return line(ok_line("clock", "the host's own: setting the date sets the host's clock"));
    std::string what = "clock " + setting;
    std::string error;
    if (!node.clock.check(error))
        return line(fail_line(what, error,
                              "write the node's offset in seconds into it, or remove it for none"));
    // Without its folder the first setting of the date (VNDATE) cannot write the file.
    std::string folder = std::filesystem::path(setting).parent_path().string();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return line(
            fail_line(what, "its folder " + folder + " is gone: setting the date fails",
                      "mkdir " + folder + ", or give node.clock a file in a folder that is there"));
    platform::dos_date d;
    platform::dos_time t;
    node.clock.now(d, t);
    char now[48];
    std::snprintf(now, sizeof now, "the node's time is %04d-%02d-%02d %02d:%02d:%02d", d.year,
                  d.month, d.day, t.hour, t.minute, t.second);
    if (::stat(setting.c_str(), &st) != 0)
        return line(ok_line(what, std::string(now) + ", no offset set yet"));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return line(warn_line(what, std::string(now) + "; group or others may set it",
                              "chmod go-w " + setting));
    return line(ok_line(what, now));
}

}  // namespace velna
