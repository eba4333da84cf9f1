#include "velna/base/address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace velna {

namespace {

bool ipv4_literal(const std::string& host, in_addr& out) { return inet_pton(AF_INET, host.c_str(), &out) == 1; }
bool ipv6_literal(const std::string& host, in6_addr& out) { return inet_pton(AF_INET6, host.c_str(), &out) == 1; }

// Letters, digits, dots and hyphens, as host names are written; all digits and dots would be a
// mistyped IPv4 address, which is refused rather than looked up.
bool host_name(std::string_view h) {
    if (h.empty() || h.size() > 253 || h.front() == '-' || h.front() == '.') return false;
    bool letter = false;
    for (char c : h) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) && u < 0x80) && c != '-' && c != '.') return false;
        letter = letter || std::isalpha(u) || c == '-';
    }
    return letter;
}

// A name lookup that the caller stops waiting for at its deadline; the lookup then ends on its
// own thread and lets its result go.
struct lookup {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    int status = 0;
    std::vector<socket_address> found;
};

void run_lookup(const std::shared_ptr<lookup>& l, const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
    std::vector<socket_address> found;
    for (addrinfo* a = res; status == 0 && a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        socket_address s;
        std::memcpy(&s.storage, a->ai_addr, a->ai_addrlen);
        s.length = a->ai_addrlen;
        found.push_back(s);
    }
    if (res) ::freeaddrinfo(res);
    std::lock_guard lock(l->mutex);
    l->status = status;
    l->found = std::move(found);
    l->done = true;
    l->done_cv.notify_all();
}

}  // namespace

bool parse_address(std::string_view text, net_address& out) {
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = text.substr(0, colon);
    std::string_view port_text = text.substr(colon + 1);
    unsigned port = 0;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (ec != std::errc{} || end != port_text.data() + port_text.size() || port > 65535 ||
        port_text.empty())
        return false;
    net_address a;
    a.port = static_cast<std::uint16_t>(port);
    in_addr v4{};
    in6_addr v6{};
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        a.host = std::string(host.substr(1, host.size() - 2));
        if (!ipv6_literal(a.host, v6)) return false;
    } else {
        a.host = std::string(host);
        if (!ipv4_literal(a.host, v4) && !host_name(a.host)) return false;
    }
    out = std::move(a);
    return true;
}

bool resolve_address(const net_address& a, platform::frame_deadline deadline,
                     std::vector<socket_address>& out, std::string& error) {
    out.clear();
    socket_address s;
    in_addr v4{};
    in6_addr v6{};
    if (ipv4_literal(a.host, v4)) {
        auto& sin = reinterpret_cast<sockaddr_in&>(s.storage);
        sin.sin_family = AF_INET;
        sin.sin_port = htons(a.port);
        sin.sin_addr = v4;
        s.length = sizeof sin;
        out.push_back(s);
        return true;
    }
    if (ipv6_literal(a.host, v6)) {
        auto& sin6 = reinterpret_cast<sockaddr_in6&>(s.storage);
        sin6.sin6_family = AF_INET6;
        sin6.sin6_port = htons(a.port);
        sin6.sin6_addr = v6;
        s.length = sizeof sin6;
        out.push_back(s);
        return true;
    }
    auto l = std::make_shared<lookup>();
    std::thread(run_lookup, l, a.host, a.port).detach();
    std::unique_lock lock(l->mutex);
    if (!l->done_cv.wait_until(lock, deadline, [&] { return l->done; }))
        return error = "cannot resolve " + a.host + ": no answer in time", false;
    if (l->status != 0) return error = "cannot resolve " + a.host + ": " + ::gai_strerror(l->status), false;
    if (l->found.empty()) return error = "cannot resolve " + a.host + ": no address", false;
    out = l->found;
    return true;
}

std::string format_address(const sockaddr* addr, socklen_t length) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        const auto* sin = reinterpret_cast<const sockaddr_in*>(addr);
        inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
        return std::string(buf) + ":" + std::to_string(ntohs(sin->sin_port));
    }
    if (addr->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(addr);
        std::string port = std::to_string(ntohs(sin6->sin6_port));
        if (IN6_IS_ADDR_V4MAPPED(&sin6->sin6_addr)) {
            inet_ntop(AF_INET, &sin6->sin6_addr.s6_addr[12], buf, sizeof buf);
            return std::string(buf) + ":" + port;
        }
        inet_ntop(AF_INET6, &sin6->sin6_addr, buf, sizeof buf);
        return "[" + std::string(buf) + "]:" + port;
    }
    return "an unknown address";
}

std::string host_of(std::string_view formatted) {
    return std::string(formatted.substr(0, formatted.rfind(':')));
}

}  // namespace velna
