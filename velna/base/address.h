// Addresses of nodes: "A.B.C.D:PORT", "[IPv6]:PORT" or "NAME:PORT". A name is looked up only
// when it is used, so a profile loads whatever the resolver says just then.
#pragma once
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/link/velna_frame.h"

namespace velna {

struct net_address {
    std::string host;  // an IPv4 or IPv6 literal (without its brackets), or a host name
    std::uint16_t port = 0;
};

struct socket_address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

bool parse_address(std::string_view text, net_address& out);

// Every socket address the address stands for, a literal at once, a name from the resolver
// before the deadline. On failure, error names the name and says why.
bool resolve_address(const net_address& a, platform::frame_deadline deadline,
                     std::vector<socket_address>& out, std::string& error);

// "A.B.C.D:PORT" or "[IPv6]:PORT"; an IPv4 caller on an IPv6 socket in the first form.
std::string format_address(const sockaddr* addr, socklen_t length);
// What format_address gave, without its port: the host a connection comes from.
std::string host_of(std::string_view formatted);

}  // namespace velna
