// The conversation between two velnad over TCP. The asking node opens with a fresh nonce,
// the answering node replies with its own nonce and a MAC over both, and the asker proves
// the key with a MAC of its own. Fresh nonces on both sides mean a recorded conversation
// proves nothing when played back.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "velna/key.h"
#include "velna/status_block.h"

namespace velna::peer_wire {

inline constexpr std::uint16_t version = 1;

inline constexpr std::uint8_t msg_hello = 0x11;
inline constexpr std::uint8_t msg_challenge = 0x91;
inline constexpr std::uint8_t msg_proof = 0x12;
inline constexpr std::uint8_t msg_status = 0x13;
inline constexpr std::uint8_t msg_status_answer = 0x93;

using nonce = std::array<std::uint8_t, 32>;
using mac = std::array<std::uint8_t, 32>;
using node_name = std::array<char, 15>;  // blank padded

struct hello {
    std::uint16_t version = 0;
    nonce asker_nonce{};
    node_name asker{};
};

struct challenge {
    std::uint16_t version = 0;
    nonce answerer_nonce{};
    node_name answerer{};
    mac answerer_mac{};
};

struct status_answer {
    std::uint16_t error = 0;  // 0, or the error word
    status_block block{};
};

node_name name_of(const std::string& id);
std::string id_of(const node_name& n);
nonce fresh_nonce();

// Who proves what: the answerer's MAC and the asker's differ in their label and order, so one
// can never stand in for the other.
mac answerer_mac(const lan_key& key, const hello& h, const nonce& answerer_nonce,
                 const node_name& answerer);
mac asker_mac(const lan_key& key, const hello& h, const nonce& answerer_nonce,
              const node_name& answerer);
bool same_mac(const mac& a, const mac& b);  // constant time

enum class decoded { ok, other_version, malformed };

std::vector<std::uint8_t> encode(const hello& h);
decoded decode(std::span<const std::uint8_t> p, hello& h);
std::vector<std::uint8_t> encode(const challenge& c);
decoded decode(std::span<const std::uint8_t> p, challenge& c);
std::vector<std::uint8_t> encode(const mac& m);
bool decode(std::span<const std::uint8_t> p, mac& m);
std::vector<std::uint8_t> encode(const status_answer& a);
bool decode(std::span<const std::uint8_t> p, status_answer& a);

}  // namespace velna::peer_wire
