// The spool request block handed to VELNA (function 8Eh), and the one routine that checks the
// caller's values and builds it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace spool {

struct vnspool;

namespace request_block {
inline constexpr std::size_t code = 0;
inline constexpr std::size_t name = 2;        // 11 bytes, directory-entry form
inline constexpr std::size_t flags = 13;
inline constexpr std::size_t days = 14;
inline constexpr std::size_t start_block = 13;  // code 4: a word over flags and days
inline constexpr std::size_t lpt = 15;
inline constexpr std::size_t length = 16;
inline constexpr std::size_t text = 18;
inline constexpr std::size_t header_size = 18;

inline constexpr std::size_t small_size = 100;   // every request but the list fetches
inline constexpr std::size_t reply_area = 1500;  // what a list fetch offers for the reply
inline constexpr std::size_t list_size = header_size + reply_area;

inline constexpr std::uint16_t count_bit = 0x8000;  // a test print count precedes the text
}  // namespace request_block

namespace flag {
inline constexpr std::uint8_t id_page = 0x40;
inline constexpr std::uint8_t no_form_feed = 0x20;
inline constexpr std::uint8_t queue_top = 0x80;
inline constexpr std::uint8_t not_queued = 0x08;
inline constexpr std::uint8_t non_spooled = 0xFF;
}  // namespace flag

inline constexpr std::uint8_t all_users_lpt = 8;  // code 5: every user's files
inline constexpr std::uint8_t keep_forever = 0xFF;

// A request's values as the user or a screen gives them; the defaults are what most callers
// pass.
struct spool_args {
    char letter = 0;               // I A T D P R S Q X N
    int lpt = 0;                   // 1 to 3
    std::string_view name;         // file name, optionally with a drive "d:" in front
    char queue = '2';              // 1 top, 2 normal, 3 not queued
    std::uint8_t notice = '4';     // codes 0 and 6: a notice character; else its byte value
    std::string_view days = "00";  // two characters
    std::uint16_t word = 0;        // code 4: the starting block
    char page = 'N';               // ID page
    char form_feed = 'Y';
    std::span<const std::uint8_t> text;  // up to text_length bytes; the rest is sent as 0
    std::size_t text_length = 0;
};

// The request code of a letter; -1 for none.
int request_code(char letter);

// Checks the values, builds the block and sends it. 0, or a message number: 16h, 101h or
// 103h for values refused here, else VELNA's code (negative codes kept, anything above 43h
// lowered to 43h). The reply is left in block.
int spool_submit(vnspool& s, const spool_args& a, std::span<std::uint8_t> block);

}  // namespace spool
