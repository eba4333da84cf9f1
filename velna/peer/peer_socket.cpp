#include "velna/peer/peer_socket.h"

#include <linux/tcp.h>  // tcp_info as the kernel fills it, with its byte counts
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/error_text.h"

namespace velna {

namespace {

constexpr int probes = 3;
constexpr std::uint8_t tcp_closed = 7;  // TCP_CLOSE in the kernel's numbering of states

bool set(int fd, int level, int name, int value, const char* what, std::string& why) {
    if (::setsockopt(fd, level, name, &value, sizeof value) == 0) return true;
    why = std::string(what) + ": " + platform::error_text(errno);
    return false;
}

}  // namespace

keepalive_times keepalive_for(int dead_after_s) {
    keepalive_times t;
    t.count = probes;
    t.interval_s = std::max(1, dead_after_s / 6);
    t.idle_s = std::max(1, dead_after_s - probes * t.interval_s);
    // Also ends the link at the first probe past it, and bounds data that is never acknowledged.
    t.user_timeout_ms = dead_after_s * 1000;
    return t;
}

std::string set_peer_socket(int fd, int dead_after_s) {
    const keepalive_times t = keepalive_for(dead_after_s);
    std::string why;
    set(fd, IPPROTO_TCP, TCP_NODELAY, 1, "TCP_NODELAY", why) &&
        set(fd, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE", why) &&
        set(fd, IPPROTO_TCP, TCP_KEEPIDLE, t.idle_s, "TCP_KEEPIDLE", why) &&
        set(fd, IPPROTO_TCP, TCP_KEEPINTVL, t.interval_s, "TCP_KEEPINTVL", why) &&
        set(fd, IPPROTO_TCP, TCP_KEEPCNT, t.count, "TCP_KEEPCNT", why) &&
        set(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, t.user_timeout_ms, "TCP_USER_TIMEOUT", why);
    return why;
}

tcp_progress progress_of(int fd) {
    tcp_info info{};
    socklen_t len = sizeof info;
    tcp_progress p;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return p;
    p.ended = info.tcpi_state == tcp_closed;
    p.received = info.tcpi_bytes_received;
    return p;
}

}  // namespace velna
