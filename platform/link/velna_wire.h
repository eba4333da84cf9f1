// The messages between a program and its node's velnad on the local socket. Every message
// has one exact size (or a size fixed by its own length fields); anything else is refused.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::velna_wire {

inline constexpr std::uint16_t version = 4;

// Message types; an answer carries its request's type with bit 7 set.
inline constexpr std::uint8_t msg_hello = 0x01;
inline constexpr std::uint8_t msg_install = 0x02;
inline constexpr std::uint8_t msg_call = 0x03;
inline constexpr std::uint8_t msg_redirection = 0x04;
// A printer port opened: does VELNA take what is printed on LPTn (u8), and will the superstation
// take this print? Answer capture_answer. Once taken without an error the connection carries
// that port's bytes until the close.
inline constexpr std::uint8_t msg_capture = 0x05;
inline constexpr std::uint8_t msg_print_data = 0x06;   // bytes; answer the error word (u16)
inline constexpr std::uint8_t msg_print_close = 0x07;  // empty; answer the error word
// The operator's tool: op (bit 7: answer in JSON), LPT, job (operator_op); answer the error word
// and a text.
inline constexpr std::uint8_t msg_operator = 0x08;
// The node's security (velna_wire_rules.h): its drives that are a superstation's share, the
// superstation's decision on a file there, and the explanation of a decision.
inline constexpr std::uint8_t msg_drive_map = 0x09;  // empty; answer drive_map
inline constexpr std::uint8_t msg_access = 0x0A;     // access_query; answer access_answer
inline constexpr std::uint8_t msg_rights = 0x0B;     // rights_query; answer operator_answer
// An operator answer whose text does not fit one frame comes in parts: frames of this type
// (answer bit set), each a piece of the text, then the answer itself with the error word and the
// text's last piece. An empty part says only that the answer is still being made, so that the
// program's wait begins again (a check of many silent peers takes longer than one wait).
inline constexpr std::uint8_t msg_operator_part = 0x0C;
inline constexpr std::uint8_t answer_bit = 0x80;
// In place of the greeting's answer: the node is there but serves no more programs just now.
// Its payload is the installation answer.
inline constexpr std::uint8_t msg_busy = 0xFF;
// In place of the greeting's answer: the node does not serve this caller. Its payload is the
// reason, a line of text of at most refusal_text_max bytes.
inline constexpr std::uint8_t msg_refused = 0xFE;
inline constexpr std::size_t refusal_text_max = 200;

inline constexpr std::size_t node_id_size = 15;
inline constexpr std::size_t node_field_size = 16;      // node ID, then a 0 byte
inline constexpr std::size_t status_block_size = 509;   // up to byte 1FCh
inline constexpr std::size_t node_block_size = 64;      // the block at ES:BX of 03h and 83h
inline constexpr std::size_t request_header_size = 18;  // spool request block before its text
inline constexpr std::size_t request_block_max = request_header_size + 2 + 1500;
inline constexpr std::size_t redirect_local_size = 16;
inline constexpr std::size_t redirect_network_size = 128;

// Bytes of one print data message: what fits a frame, and a peer's sealed frame after it.
inline constexpr std::size_t print_chunk = 256 * 1024;
// The text an operator answer's frame carries at most, and the whole text's limit (thousands of
// peers' lines fit many times over).
inline constexpr std::size_t operator_part_max = 32 * 1024;
inline constexpr std::size_t operator_text_max = 64 * 1024 * 1024;

// check: a program asks its node for the node's whole check; a node asks a superstation for
// what only it can check of a mount on its port lpt. Both answer a JSON array.
// probe: a node asks a superstation about the probe file its check wrote in the root of a drive
// that is that superstation's share; answered with an error word alone (probe_step).
enum class operator_op : std::uint8_t {
    queue = 1,
    notices = 2,
    answer = 3,
    release = 4,
    status = 5,
    check = 6,
    probe = 7,
    cancel = 8
};

// look: 0 when the probe is in the share's root, else 27h. lock: 0 when the share lock of the
// DOS layer could be taken on it there just now (and was let go at once), 1Ah while it is held.
enum class probe_step : std::uint8_t { look = 1, lock = 2 };
inline constexpr std::size_t probe_name_max = 12;  // an 8.3 name

struct operator_request {
    operator_op op = operator_op::status;
    std::uint8_t lpt = 0;  // 0: none given
    std::uint16_t job = 0;
    bool json = false;     // the answer's text is JSON rather than lines for a person
    // probe only: the share's drive letter there, the step, the probe's name in its root.
    char share = 0;
    probe_step step = probe_step::look;
    std::string probe;  // at most probe_name_max bytes
};

struct operator_answer {
    std::uint16_t error = 0;  // 0, or the error word
    std::string text;
};

// Whether VELNA takes the port; if it does, 0 or why the superstation refused this print at its
// open (the error word, and the node's words for the user: what holds the limit and what to do,
// at most refusal_text_max bytes).
struct capture_answer {
    bool taken = false;
    std::uint16_t error = 0;
    std::string why;
};

struct registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
};

struct install_answer {
    std::uint8_t int2a_ah = 0;     // interrupt 2Ah AH=0: nonzero = network present
    std::uint16_t int2f_bx = 0;    // interrupt 2Fh AX=B800h: bit 2 = server component
    std::uint8_t vector = 0;       // the interrupt VELNA's handler sits on
    std::array<std::uint8_t, 10> before_entry{};  // the 10 bytes before the handler entry
};

struct call_request {
    registers regs;
    std::vector<std::uint8_t> in;  // the buffer the function reads
};

struct call_answer {
    bool carry = false;
    registers regs;
    std::vector<std::uint8_t> out;  // the buffer the function writes
};

struct redirection_answer {
    bool carry = false;
    std::uint16_t error = 0;       // DOS error code when carry is set
    std::uint8_t device_type = 0;  // 3 printer, 4 disk
    std::uint8_t status = 0;
    std::uint16_t user_value = 0;
    std::array<char, redirect_local_size> local{};
    std::array<char, redirect_network_size> network{};
};

// The size of a spool request block by its length word (bit 15: a 16-bit count precedes the
// text); nullopt when the block is too short to hold the word or the size exceeds the maximum.
std::optional<std::size_t> request_block_size(std::span<const std::uint8_t> block);
// The input a function takes, given the bytes offered; nullopt when they cannot be right.
std::optional<std::size_t> call_in_size(std::uint8_t function, std::span<const std::uint8_t> in);
std::size_t call_out_size(std::uint8_t function, std::size_t in_size);

std::vector<std::uint8_t> encode_hello(std::uint16_t v);
bool decode_hello(std::span<const std::uint8_t> p, std::uint16_t& v);

std::vector<std::uint8_t> encode(const install_answer& a);
bool decode(std::span<const std::uint8_t> p, install_answer& a);

std::vector<std::uint8_t> encode(const call_request& c);
bool decode(std::span<const std::uint8_t> p, call_request& c);

std::vector<std::uint8_t> encode(const call_answer& a);
// The answer must carry exactly the output that function and input size give.
bool decode(std::span<const std::uint8_t> p, std::uint8_t function, std::size_t in_size,
            call_answer& a);

std::vector<std::uint8_t> encode_redirection(std::uint16_t index);
bool decode_redirection(std::span<const std::uint8_t> p, std::uint16_t& index);

std::vector<std::uint8_t> encode(const redirection_answer& a);
bool decode(std::span<const std::uint8_t> p, redirection_answer& a);

std::vector<std::uint8_t> encode(const capture_answer& a);
bool decode(std::span<const std::uint8_t> p, capture_answer& a);

std::vector<std::uint8_t> encode(const operator_request& r);
bool decode(std::span<const std::uint8_t> p, operator_request& r);
std::vector<std::uint8_t> encode(const operator_answer& a);
bool decode(std::span<const std::uint8_t> p, operator_answer& a);
// An answer that is only an error word (print data, print close).
std::vector<std::uint8_t> encode_word(std::uint16_t word);
bool decode_word(std::span<const std::uint8_t> p, std::uint16_t& word);

}  // namespace platform::velna_wire
