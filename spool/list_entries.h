// The records VELNA answers list fetches with, read field by field.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "spool/fcb_name.h"

namespace spool {

inline constexpr std::size_t queue_entry_size = 104;
inline constexpr std::size_t spool_file_entry_size = 40;
inline constexpr std::uint8_t non_spooled_mark = 0xFF;

// A stored spool file (reply of code 5).
struct spool_file_entry {
    std::array<char, 8> owner{};
    fcb_text name{};
    std::uint8_t created_day = 0;
    std::uint8_t created_month = 0;
    std::uint8_t retention = 0;
    std::uint8_t printed_day = 0;    // 0: never printed
    std::uint8_t printed_month = 0;
};

// A job of a print queue (reply of code 8).
struct queue_entry {
    spool_file_entry file;       // owner and name are not used for a non-spooled file
    bool non_spooled = false;
    int non_spooled_lpt = 0;
    std::string path;            // a non-spooled file's path, up to 35 characters
    std::uint8_t lpt = 0;        // the LPT the job is queued on
    std::uint16_t job_id = 0;    // handed back in code 7 requests
    std::array<std::uint8_t, 64> description{};
};

// bytes holds at least the record's size.
spool_file_entry read_spool_file_entry(std::span<const std::uint8_t> bytes);
queue_entry read_queue_entry(std::span<const std::uint8_t> bytes);

}  // namespace spool
