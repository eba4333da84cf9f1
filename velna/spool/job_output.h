// What one job sends to its printer: the ID page when asked, the text, the data from the
// start block, and the closing form feed.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velna/spool/data_files.h"

namespace velna::spool {

inline constexpr std::uint64_t block_size = 512;

struct job_output {
    std::string head;              // ID page and text
    std::unique_ptr<data_reader> data;  // a spool file's data and its parts; none when all gone
    int data_error = 0;            // errno when a data file is there but could not be opened
    std::string dos_path;          // or a non-spooled file, opened through the shares
    std::map<char, std::string> shares;
    std::string clock;
    std::uint64_t data_from = 0;   // byte offset of the start block
    bool form_feed = true;
    std::optional<std::uint64_t> test_bytes;  // a test print: only this much, then a form feed
    std::uint16_t job = 0;
    std::optional<std::int64_t> begun_at;  // the job began before and was cut off (job::begun_at)
    std::string begun_on;
};

// CR LF lines; the description up to its first 0 byte, control bytes as '.'.
std::string id_page(const std::string& owner, const std::string& fcb, const std::string& node,
                    const std::vector<std::uint8_t>& text);
// The text as printed: up to its last non-zero byte.
std::string printed_text(const std::vector<std::uint8_t>& text);

}  // namespace velna::spool
