// The local messages of a node's security: which of its drives are a superstation's share, the
// superstation's decision on a file there, and the explanation of a decision (`velna rights`).
// Texts travel with a length byte; each decoder holds them to their limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"

namespace platform::velna_wire {

inline constexpr std::size_t dos_path_max = 128;
inline constexpr std::size_t host_path_max = 4096;
inline constexpr std::size_t user_name_max = 8;

struct drive_entry {
    char letter = 'A';      // 'A'..'Z'
    std::string host_path;  // the folder where the share is mounted
};
using drive_map = std::vector<drive_entry>;

// What a file is wanted for: reading, writing, or both (an open for reading and writing).
inline constexpr std::uint8_t want_read = 1;
inline constexpr std::uint8_t want_write = 2;

struct access_query {
    std::uint8_t want = want_read;
    std::string path;  // "F:\DIR\NAME", on the drive as this node names it
};

struct access_answer {
    std::uint16_t error = 0;     // 0, or the error word of the refusal
    std::uint8_t attribute = 6;  // the governing record's sharing attribute, 0 to 9
};

struct rights_query {
    std::string node;  // the superstation; empty: this node
    std::string user;
    std::string path;  // as the superstation sees it
};

std::vector<std::uint8_t> encode(const drive_map& m);
bool decode(std::span<const std::uint8_t> p, drive_map& m);
std::vector<std::uint8_t> encode(const access_query& q);
bool decode(std::span<const std::uint8_t> p, access_query& q);
std::vector<std::uint8_t> encode(const access_answer& a);
bool decode(std::span<const std::uint8_t> p, access_answer& a);
// Answered with an operator_answer: the explanation, or the error word and why.
std::vector<std::uint8_t> encode(const rights_query& q);
bool decode(std::span<const std::uint8_t> p, rights_query& q);

}  // namespace platform::velna_wire
