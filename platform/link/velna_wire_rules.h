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
inline constexpr bool valid_want(std::uint8_t want) { return want >= want_read && want <= (want_read | want_write); }

// The sharing attribute of the record that rules a file (the security file's codes 0 to 9): how
// its opens are arbitrated.
namespace sharing {
inline constexpr std::uint8_t private_file = 0;         // one open at a time
inline constexpr std::uint8_t free_on_user_close = 1;   // many opens, one updater until it closes
inline constexpr std::uint8_t implicit_locking = 2;     // a record read is locked until the next
inline constexpr std::uint8_t explicit_locking = 3;     // writes only to records the writer locked
inline constexpr std::uint8_t exclusive_update = 4;     // an update waits for the readers
inline constexpr std::uint8_t private_folder = 5;       // each user's own subdirectory
inline constexpr std::uint8_t dos_sharing = 6;          // DOS file sharing: the default
inline constexpr std::uint8_t free_on_all_closes = 7;   // as 1, freed when every open is closed
inline constexpr std::uint8_t reserved = 8;
inline constexpr std::uint8_t no_security_rules = 9;    // concurrency control only
inline constexpr std::uint8_t highest = 9;
}  // namespace sharing

struct access_query {
    std::uint8_t want = want_read;
    std::string path;  // "F:\DIR\NAME", on the drive as this node names it
};

struct access_answer {
    std::uint16_t error = 0;     // 0, or the error word of the refusal
    std::uint8_t attribute = sharing::dos_sharing;  // the governing record's, 0 to 9
    // The governing record's: how many times a locked condition is tried again (codes 2, 3, 4).
    std::uint8_t lock_timeout = 0;
    // Where the open goes instead (code 5: the user's private subdirectory), on the drive the
    // query named; "" for the path itself.
    std::string path;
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
