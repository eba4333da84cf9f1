#include "platform/link/velna_socket.h"
#include "platform/error_text.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

namespace fs = std::filesystem;

const char* socket_variable() {
    const char* s = std::getenv("VELNA_SOCKET");
    return s != nullptr && *s != '\0' ? s : nullptr;
}

bool is_directory(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string user_folder(uid_t uid) { return "/run/user/" + std::to_string(uid); }

}  // namespace

std::string login_name(uid_t uid) {
    passwd pw{}, *found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr && *pw.pw_name != '\0')
        return pw.pw_name;
    return std::to_string(uid);
}

std::optional<uid_t> account_of(const std::string& login) {
    passwd pw{}, *found = nullptr;
    char buf[4096];
    if (login.empty() || ::getpwnam_r(login.c_str(), &pw, buf, sizeof buf, &found) != 0 || found == nullptr)
        return std::nullopt;
    return pw.pw_uid;
}

std::string system_socket_path(uid_t uid) {
    return std::string(velna_system_folder) + "/" + login_name(uid) + ".sock";
}

std::string user_socket_path(uid_t uid) { return user_folder(uid) + "/velna.sock"; }

std::string velna_socket_path() {
    if (const char* s = socket_variable()) return s;
    return default_socket_path(::geteuid());
}

std::string default_socket_path(uid_t uid) {
    std::string system = system_socket_path(uid);
    struct stat st {};
    if (::lstat(system.c_str(), &st) == 0) return system;
    return user_socket_path(uid);
}

std::vector<std::string> velnad_socket_paths(const std::vector<uid_t>& accounts, std::string& why) {
    if (const char* s = socket_variable()) return {s};
    uid_t me = ::geteuid();
    struct stat st {};
    if (is_directory(std::string(velna_system_folder), st) && st.st_uid == me) {
        std::vector<std::string> paths;
        for (uid_t uid : accounts) paths.push_back(system_socket_path(uid));
        return paths;
    }
    if (is_directory(user_folder(me), st)) return {user_socket_path(me)};
    why = "the profile names no node.socket, VELNA_SOCKET is unset, " + std::string(velna_system_folder) +
          " is not this account's own folder (the system unit's RuntimeDirectory) and " + user_folder(me) +
          " is not there";
    return {};
}

// Every folder from the socket's up to the root: none may be written by anyone but root, the
// daemon's account or this user, or someone else could have swapped in a folder of their own.
// A sticky folder above (/tmp) lets nobody replace what others made in it.
bool trusted_socket_folder(const std::string& socket_path, uid_t daemon_uid, std::string& why) {
    // Where the socket really is (a symbolic link to it counts where it leads), or is to be.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(socket_path, ec).parent_path();
    if (ec) return why = socket_path + " cannot be looked at: " + ec.message(), false;
    uid_t me = ::geteuid();
    bool own_folder = true;
    for (fs::path at = real;; at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0)
            return why = "its folder " + at.string() + " cannot be looked at: " + platform::error_text(errno), false;
        if (st.st_uid != 0 && st.st_uid != daemon_uid && st.st_uid != me)
            return why = "the folder " + at.string() + " belongs to user id " + std::to_string(st.st_uid) +
                         ", neither root, nor the velnad's account, nor yours", false;
        bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (others_write && (own_folder || (st.st_mode & S_ISVTX) == 0))
            return why = "the folder " + at.string() + " may be written by other users", false;
        own_folder = false;
        if (at == at.parent_path()) return true;
    }
}

}  // namespace platform
