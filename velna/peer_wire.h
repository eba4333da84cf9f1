// The conversation between two velnad over TCP. The asking node opens with a fresh nonce,
// the answering node replies with its own nonce and a MAC over both, and the asker proves
// the key with a MAC of its own. Fresh nonces on both sides mean a recorded conversation
// proves nothing when played back. Every frame after the proof is sealed (peer_channel.h);
// within it, requests and their answers (the request's type with bit 7 set).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"
#include "velna/key.h"
#include "velna/status_block.h"

namespace velna::peer_wire {

inline constexpr std::uint16_t version = 3;

inline constexpr std::uint8_t msg_hello = 0x11;
inline constexpr std::uint8_t msg_challenge = 0x91;
inline constexpr std::uint8_t msg_proof = 0x12;
inline constexpr std::uint8_t msg_sealed = 0x20;

inline constexpr std::uint8_t answer_bit = 0x80;
inline constexpr std::uint8_t msg_status = 0x13;       // empty; answer status_answer
inline constexpr std::uint8_t msg_status_answer = 0x93;
inline constexpr std::uint8_t msg_spool = 0x14;        // spool_request; answer spool_answer
// A capture: opened on a connection by msg_capture, its bytes, its explicit end. A connection
// carries one capture at a time; one that ends before the capture's end cuts it off.
inline constexpr std::uint8_t msg_capture = 0x18;      // port_of; answer an error word
inline constexpr std::uint8_t msg_print_data = 0x15;   // print_data; answer an error word
inline constexpr std::uint8_t msg_print_close = 0x16;  // empty; answer an error word
inline constexpr std::uint8_t msg_operator = 0x17;      // operator_request; answer operator_answer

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

using user_name = std::array<char, 8>;  // blank padded

// Who prints or asks, besides the asking node: its user and the superstation's port.
struct port_of {
    user_name user{};
    std::uint8_t lpt = 1;
};

struct spool_request {
    port_of port;
    std::vector<std::uint8_t> block;  // the request block as the program sent it
};

struct spool_answer {
    std::uint16_t error = 0;
    std::vector<std::uint8_t> block;
};

struct print_data {
    std::vector<std::uint8_t> bytes;  // 1 to print_chunk bytes
};

// The operator's tool of a superstation, asked for by another node: the same messages as
// a program's (velna_wire.h), as are the answers that are only an error word.
using platform::velna_wire::operator_answer;
using platform::velna_wire::operator_request;

node_name name_of(const std::string& id);
user_name user_of(const std::string& user);
std::string id_of(const user_name& n);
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
std::vector<std::uint8_t> encode(const spool_request& r);
bool decode(std::span<const std::uint8_t> p, spool_request& r);
std::vector<std::uint8_t> encode(const spool_answer& a);
bool decode(std::span<const std::uint8_t> p, spool_answer& a);
std::vector<std::uint8_t> encode(const print_data& d);
bool decode(std::span<const std::uint8_t> p, print_data& d);
std::vector<std::uint8_t> encode(const port_of& p);
bool decode(std::span<const std::uint8_t> p, port_of& out);
using platform::velna_wire::decode;
using platform::velna_wire::decode_word;
using platform::velna_wire::encode;
using platform::velna_wire::encode_word;

}  // namespace velna::peer_wire
