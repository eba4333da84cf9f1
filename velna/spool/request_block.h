// The fields of a spool request block and the reply records written back into it. Every
// field is read and written byte by byte, words little-endian.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "velna/spool/records.h"

namespace velna::spool {

inline constexpr std::size_t block_header = 18;
inline constexpr std::size_t spool_file_entry_size = 40;
inline constexpr std::size_t queue_entry_size = 104;

struct request_fields {
    std::uint8_t code = 0;
    std::string name;             // 11 characters, or "" when none is given
    std::uint8_t flags = 0;       // byte 13
    std::uint8_t days = 0;        // byte 14
    std::uint8_t port = 0;        // byte 15
    std::uint16_t length = 0;     // text length without the test print count
    bool counted = false;         // a test print count precedes the text
    std::uint16_t test_count = 0;
    std::span<const std::uint8_t> text;  // as far as the block holds it
};

std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at);
void write_u16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v);

// false when the block is too short for its own header or count.
bool parse_request(std::span<const std::uint8_t> block, request_fields& out);

// The owner a D or P request names in its text (8 bytes, blank padded); fallback when blank.
std::string owner_of(const request_fields& r, const std::string& fallback);

// "yyyy-mm-dd hh:mm:ss" to its day and month; 0 when empty.
int day_of(const std::string& when);
int month_of(const std::string& when);

// The 40-byte record of a stored spool file; job_id 0 when it is not queued.
void put_spool_file_entry(std::span<std::uint8_t> out, const spool_file& f, int lpt,
                          std::uint16_t job_id);
// The 104-byte record of a queued job; f is null for a non-spooled file.
void put_queue_entry(std::span<std::uint8_t> out, const job& j, const spool_file* f);

}  // namespace velna::spool
