// The engine's records as the database keeps them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velna::spool {

// The flags byte of initiate and template requests.
namespace spool_flags {
inline constexpr std::uint8_t notice_mask = 0x07;
inline constexpr std::uint8_t not_queued = 0x08;
inline constexpr std::uint8_t no_form_feed = 0x20;
inline constexpr std::uint8_t id_page = 0x40;
inline constexpr std::uint8_t top_of_queue = 0x80;
inline constexpr std::uint8_t defaults = 0x04;  // notice at completion, normal queue
}  // namespace spool_flags

inline constexpr int days_forever = 0xFF;
inline constexpr std::size_t text_size = 64;

struct spool_file {
    std::int64_t id = 0;
    std::string owner;        // user ID, no trailing blanks
    std::string name;         // 11 characters, directory-entry form
    std::string origin_node;
    int lpt = 1;
    bool open = false;        // still being spooled
    bool automatic = false;   // a capture's own file: queued at the capture's end
    std::uint8_t flags = spool_flags::defaults;
    int days = 0;
    std::vector<std::uint8_t> text;
    int test_count = 0;
    std::string created;      // "yyyy-mm-dd hh:mm:ss", node clock
    std::string printed;      // likewise; "" never printed
    std::uint64_t size = 0;
    bool superseded = false;  // days 00 and a later file of the owner was terminated
    // The host name of its data file when that is not its own name's: a capture that goes into
    // an initiated file writes its data where no name a user gives can lead, as a part.
    std::string data_name;
};

namespace job_state {
inline constexpr const char* waiting = "waiting";
inline constexpr const char* test = "test";        // test print due when its turn comes
inline constexpr const char* held = "held";        // test printed, waits for release
inline constexpr const char* answer = "answer";    // started, waits for the origin's answer
inline constexpr const char* printing = "printing";
}  // namespace job_state

struct job {
    std::uint16_t id = 0;
    int lpt = 1;
    int rank = 0;
    std::int64_t file_id = 0;  // 0 for a non-spooled file
    std::string path;          // non-spooled: the DOS path in the shares
    std::uint64_t size = 0;
    std::uint16_t start_block = 0;
    std::string state = job_state::waiting;
    int test_count = 0;
    bool started = false;      // start notice given
    bool answered = false;
    std::string created;       // "yyyy-mm-dd hh:mm:ss" by the node clock, when it was queued
    // Recorded before the job's first byte reaches its printer: the printer's setting, and the
    // size of a file printer's file then (-1 for another printer). None while no print of it
    // can have been cut off there.
    std::optional<std::int64_t> begun_at;
    std::string begun_on;
};

struct spool_template {
    std::uint8_t flags = spool_flags::defaults;
    int days = 0;
    std::string name;          // 11 characters, or "" for a default name
    std::vector<std::uint8_t> text;
    int test_count = 0;
};

struct stored_notice {
    std::string node;
    std::uint16_t job = 0;
    int kind = 0;
    std::string user;
    std::string name;
    int lpt = 1;
    std::string when;
    bool answered = false;
};

}  // namespace velna::spool
