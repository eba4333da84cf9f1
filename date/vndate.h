// VNDATE NODE-ID: set this node's DOS date and time from a superstation's clock.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "network/net.h"
#include "platform/dos/clock.h"

namespace vndate {

inline constexpr int status_ok = 0;
inline constexpr int status_failed = 255;

// The node-ID field of the request: 15 characters, blank padded, then 0.
struct node_field {
    bool empty_tail = false;  // nothing after the program name: the usage text
    bool too_long = false;    // a character that would fall past the field
    std::array<std::uint8_t, 16> bytes{};
};

// The program's state for one run.
struct vndate_state {
    network::net_state net;
    platform::dos_clock clock;
    std::string out;    // what DOS print string wrote, for the caller to pass to stdout
    std::string cause;  // which of the causes behind the message it was, for standard error
};

// The DOS command tail rebuilt from the arguments: each one after a single blank, at most
// 126 characters as DOS keeps them.
std::string command_tail(int argc, const char* const* argv);

// Upper-cases the tail in place (every byte from 61h up is lowered by 20h) and fills the
// field from its second character. Blanks past the field are padding, not part of the ID.
node_field parse_tail(std::string& tail);

// DOS 09h: text up to the first '$'.
void print_string(vndate_state& s, std::string_view text);

// Steps of one run; the exit status.
int run(vndate_state& s, std::string tail);

}  // namespace vndate
