#include "velna/listeners.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/link/velna_socket.h"
#include "velna/base/address.h"
#include "platform/error_text.h"

namespace velna {

namespace {

bool fill_unix(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool someone_answers(const sockaddr_un& addr) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return live;
}

}  // namespace

bool live_node_at(const std::string& path) {
    sockaddr_un addr;
    return fill_unix(path, addr) && someone_answers(addr);
}

std::vector<std::string> local_socket_paths(const profile& p, std::string& error) {
    std::vector<std::string> paths;
    if (!p.socket.empty())
        paths.push_back(p.socket);
    else
        paths = platform::velnad_socket_paths(p.unix_users, error);
    for (const auto& path : paths) {
        std::string why;
        if (!platform::trusted_socket_folder(path, ::geteuid(), why))
            return error = path + ": the programs would not take a socket there: " + why, std::vector<std::string>{};
    }
    return paths;
}

int listen_local(const std::string& path, bool other_accounts, std::string& error) {
    sockaddr_un addr;
    if (!fill_unix(path, addr)) return error = "node.socket: path too long or empty: " + path, -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return error = path + " exists and is not a socket", -1;
        if (someone_answers(addr)) return error = "another velnad answers at " + path, -1;
        ::unlink(path.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return error = std::string("socket: ") + platform::error_text(errno), -1;
    // The socket is born 0600; no moment in which another user could connect before it is
    // opened to the accounts the node admits.
    mode_t old = ::umask(077);
    int r = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    int bind_errno = errno;
    ::umask(old);
    if (r != 0 || ::chmod(path.c_str(), other_accounts ? 0666 : 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        error = path + ": " + platform::error_text(r != 0 ? bind_errno : errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int listen_tcp(const std::string& address, std::string& error) {
    net_address a;
    if (!parse_address(address, a)) return error = "node.listen: not an address: " + address, -1;
    std::vector<socket_address> found;
    std::string why;
    if (!resolve_address(a, platform::deadline_in(std::chrono::seconds(10)), found, why))
        return error = "node.listen: " + why, -1;
    // The first of the name's addresses that takes the port.
    for (const auto& addr : found) {
        int fd = ::socket(addr.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::string("socket: ") + platform::error_text(errno);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, addr.get(), addr.length) == 0 && ::listen(fd, SOMAXCONN) == 0) return fd;
        error = "node.listen: " + address + ": " + platform::error_text(errno);
        ::close(fd);
    }
    return -1;
}

}  // namespace velna
