/*
 * Turns the raw bytes of a spool file or queue entry into structs by fixed offsets. A queue entry
 * is read first as a spool file entry, through read_spool_file_entry, and read_queue_entry then
 * adds the fields of its own. The caller must pass a span that reaches past the last offset read.
 */
#include "spool/list_entries.h"

#include <algorithm>

namespace spool {

namespace {

constexpr std::size_t owner_at = 0;
constexpr std::size_t name_at = 8;
constexpr std::size_t created_day_at = 25;
constexpr std::size_t created_month_at = 26;
constexpr std::size_t retention_at = 29;
constexpr std::size_t lpt_at = 30;
constexpr std::size_t printed_day_at = 31;
constexpr std::size_t printed_month_at = 32;
constexpr std::size_t job_id_at = 37;
constexpr std::size_t description_at = 40;
constexpr std::size_t non_spooled_lpt_at = 1;
constexpr std::size_t path_at = 2;
constexpr std::size_t path_max = 35;

template <std::size_t N>
void copy_chars(std::array<char, N>& dest, std::span<const std::uint8_t> bytes, std::size_t at) {
    for (std::size_t i = 0; i < N; ++i) dest[i] = static_cast<char>(bytes[at + i]);
}

}  // namespace

spool_file_entry read_spool_file_entry(std::span<const std::uint8_t> bytes) {
    spool_file_entry e;
    copy_chars(e.owner, bytes, owner_at);
    copy_chars(e.name, bytes, name_at);
    e.created_day = bytes[created_day_at];
    e.created_month = bytes[created_month_at];
    e.retention = bytes[retention_at];
    e.printed_day = bytes[printed_day_at];
    e.printed_month = bytes[printed_month_at];
    return e;
}

queue_entry read_queue_entry(std::span<const std::uint8_t> bytes) {
    queue_entry q;
    q.file = read_spool_file_entry(bytes);
    q.non_spooled = bytes[owner_at] == non_spooled_mark;
    // In a non-spooled entry the path has bytes 2 to 36, which overlap the name and the dates, so
    // q.file is not meaningful then.
    if (q.non_spooled) {
        q.non_spooled_lpt = bytes[non_spooled_lpt_at];
        // The path ends at a 0 byte or after 35 characters, just short of the job number at 37.
        for (std::size_t i = 0; i < path_max && bytes[path_at + i] != 0; ++i)
            q.path += static_cast<char>(bytes[path_at + i]);
    }
    q.lpt = bytes[lpt_at];
    // Low byte first: 34h, 12h gives 1234h.
    q.job_id = static_cast<std::uint16_t>(bytes[job_id_at] | (bytes[job_id_at + 1] << 8));
    std::copy_n(bytes.begin() + description_at, q.description.size(), q.description.begin());
    return q;
}

}  // namespace spool
