// Between nodes, the messages of a superstation's security: the login a connection makes right
// after its handshake, the decision on a file of a share, and the explanation of one. They go
// only inside a proven, encrypted channel.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_wire_rules.h"
#include "velna/peer/peer_wire.h"

namespace velna::peer_wire {

inline constexpr std::uint8_t msg_login = 0x19;   // login; answer login_answer
// access_request; answer access_answer, whose path (code 5) is on the superstation's share
inline constexpr std::uint8_t msg_access = 0x1A;
inline constexpr std::uint8_t msg_rights = 0x1B;  // rights_request; answer operator_answer

inline constexpr std::size_t password_max = 8;

// The asking node's user and the password its profile gives for this superstation; an empty
// password is none (which a record's blank password matches).
struct login {
    user_name user{};
    std::string password;
    ~login();
};

struct access_request {
    user_name user{};
    std::uint8_t want = platform::velna_wire::want_read;
    std::string path;  // as the superstation sees it
};
using platform::velna_wire::access_answer;

// The login's error word, and why beyond it when there is more to say (a hold-off: "too many
// failed logins, try again in 10 s"). Without a reason it is the error word alone.
using login_answer = platform::velna_wire::operator_answer;

struct rights_request {
    user_name user{};
    std::string path;
};

// The login's bytes hold the password: the caller wipes them once they are sent.
std::vector<std::uint8_t> encode(const login& l);
bool decode(std::span<const std::uint8_t> p, login& l);
std::vector<std::uint8_t> encode(const access_request& q);
bool decode(std::span<const std::uint8_t> p, access_request& q);
std::vector<std::uint8_t> encode(const rights_request& q);
bool decode(std::span<const std::uint8_t> p, rights_request& q);

}  // namespace velna::peer_wire
