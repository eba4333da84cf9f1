// The conversation between two velnad over TCP. The asking node opens with a plain greeting:
// who it says it is, and whether it pins the answerer's identity. The answering node decides
// by its own [peers]: a node it does not list is refused; one it pins goes on in TLS 1.3, where
// each proves its key (tls_channel.h) and then says whether the other's key gives its pin; one
// it does not pin, on a shared-key LAN, gets a challenge: the answerer's fresh nonce and a MAC
// over both nonces, and the asker proves the key with a MAC of its own. Fresh nonces on both
// sides mean a recorded conversation proves nothing when played back. A refusal is a verdict
// frame that says why. Then, in the channel, requests and their answers (the request's type
// with bit 7 set).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_frame.h"
#include "platform/link/velna_wire.h"
#include "velna/peer/key.h"
#include "velna/peer/status_block.h"

namespace velna::peer_wire {

inline constexpr std::uint16_t version = 5;

inline constexpr std::uint8_t msg_hello = 0x11;
inline constexpr std::uint8_t msg_challenge = 0x91;    // shared key: the answerer's nonce and MAC
inline constexpr std::uint8_t msg_proof = 0x12;        // shared key: the asker's MAC
inline constexpr std::uint8_t msg_identities = 0x92;   // pinned: TLS follows
inline constexpr std::uint8_t msg_verdict = 0x1E;      // either side: accepted, or why not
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

// How the asker proves who it is: by the LAN's shared key, or by its own identity because it
// pins the answerer's.
enum class proof_mode : std::uint8_t { shared_key = 0, identities = 1 };

struct hello {
    std::uint16_t version = 0;
    nonce asker_nonce{};  // used by the shared key's proof only
    node_name asker{};
    proof_mode mode = proof_mode::shared_key;
};

struct challenge {
    std::uint16_t version = 0;
    nonce answerer_nonce{};
    node_name answerer{};
    mac answerer_mac{};
};

struct identities {
    std::uint16_t version = 0;
    node_name answerer{};
};

// Why a node refuses a connection; none in a verdict accepts it.
enum class refusal : std::uint8_t {
    none = 0,
    not_listed = 1,        // the claimed ID is not in [peers]
    wrong_identity = 2,    // the proven key does not give the ID's pin
    wrong_key = 3,         // the shared key's proof failed
    other_version = 4,
    no_proof_in_time = 5,  // the handshake did not end within the peer timeout
    pinned_one_side = 6,   // one node pins the other, which does not pin it back
};
inline constexpr std::uint8_t last_refusal = 6;

struct verdict {
    std::uint16_t version = 0;
    refusal reason = refusal::none;
};

// "not listed", "wrong identity", ...
const char* refusal_text(refusal r);
// The error word a program of the refused node hears.
std::uint16_t refusal_word(refusal r);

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

// A user name names a folder at the superstation: letters, digits and the name specials, then
// blanks.
bool good_user(const user_name& u);

node_name name_of(const std::string& id);
user_name user_of(const std::string& user);
std::string id_of(const user_name& n);
std::string id_of(const node_name& n);
// A name another node sent, fit for a log line: only its printable characters, others as '?'.
std::string printable(const std::string& text);
nonce fresh_nonce();

// Who proves what: the answerer's MAC and the asker's differ in their label and order, so one
// can never stand in for the other.
mac answerer_mac(const lan_key& key, const hello& h, const nonce& answerer_nonce,
                 const node_name& answerer);
mac asker_mac(const lan_key& key, const hello& h, const nonce& answerer_nonce,
              const node_name& answerer);
bool same_mac(const mac& a, const mac& b);  // constant time

enum class decoded { ok, other_version, malformed };

// How a frame from a peer failed to arrive, as the log says it.
const char* frame_fault(platform::frame_status s);

std::vector<std::uint8_t> encode(const hello& h);
decoded decode(std::span<const std::uint8_t> p, hello& h);
std::vector<std::uint8_t> encode(const challenge& c);
decoded decode(std::span<const std::uint8_t> p, challenge& c);
std::vector<std::uint8_t> encode(const identities& g);
decoded decode(std::span<const std::uint8_t> p, identities& g);
std::vector<std::uint8_t> encode(const verdict& v);
decoded decode(std::span<const std::uint8_t> p, verdict& v);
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
