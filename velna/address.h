// Peer addresses: IPv4 literal and port, "A.B.C.D:port".
#pragma once
#include <netinet/in.h>

#include <string>
#include <string_view>

namespace velna {

bool parse_address(std::string_view text, sockaddr_in& out);
std::string format_address(const sockaddr_in& addr);

}  // namespace velna
