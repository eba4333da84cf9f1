#include "cli/startup_hints.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/link/velna_link.h"

namespace cli {

namespace {

const char* env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v != nullptr && *v != '\0' ? v : nullptr;
}

bool any_drive_set() {
    for (char l = 'A'; l <= 'Z'; ++l)
        if (env(std::string("VN_DRIVE_") + l)) return true;
    return false;
}

std::string directory_state(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return path;
    return path + ", which is no directory";
}

}  // namespace

// What is at the socket's path: a look, then a question to whatever answers there, which may
// be a socket in the wrong place or a node that does not serve this user.
std::string socket_state(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "nothing is there";
    if (!S_ISSOCK(st.st_mode)) return "it is no socket";
    platform::velna_link link(path);
    if (link.int2a_ah() == 0 && !link.refusal().empty()) return link.refusal();
    return "its velnad does not answer";
}

std::string velna_socket_hint() {
    std::string path = platform::velna_socket_path();
    std::string origin = env("VELNA_SOCKET") ? " (from VELNA_SOCKET)"
                                             : " (the default for user " + platform::login_name(::geteuid()) +
                                                   "; VELNA_SOCKET is unset)";
    return path + origin + ": " + socket_state(path);
}

std::string drive_hint(char letter) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z') return std::string("'") + letter + "' is no drive letter";
    std::string var = std::string("VN_DRIVE_") + upper;
    if (const char* v = env(var)) return std::string("drive ") + upper + ": is " + directory_state(v) + " (" + var + ")";
    // Unset, the drive may still be one the node gives its programs: a workstation's [drives], a
    // superstation's own [shares].
    for (const auto& d : platform::velna_link(platform::velna_socket_path()).drive_map())
        if (d.letter == upper)
            return std::string("drive ") + upper + ": is " + directory_state(d.host_path) +
                   " (the node's [drives] or [shares]; " + var + " is unset)";
    if (upper == 'C' && !any_drive_set()) {
        std::error_code ec;
        return "drive C: is the working directory " + std::filesystem::current_path(ec).string() +
               " (no VN_DRIVE_ variable is set)";
    }
    return std::string("drive ") + upper + ": has no host directory (" + var + " is unset)";
}

std::string clock_hint() {
    const char* v = std::getenv("VN_CLOCK");
    if (v == nullptr || *v == '\0') return "VN_CLOCK is unset, so this node's clock may not be set";
    std::string value = v;
    if (value == "system") return "VN_CLOCK=system: the host clock, which needs the privilege to set";
    return "VN_CLOCK=" + value + ": this node's clock file";
}

}  // namespace cli
