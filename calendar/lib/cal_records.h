// The master and schedule records as they lie in the calendar files, read and written field by
// field: a master file is one 294-byte record, a schedule file 21 records of 74 bytes.
#pragma once
#include <array>
#include <cstdint>

#include "calendar/lib/cal_text.h"

namespace cal {

inline constexpr std::size_t master_record_size = 294;
inline constexpr std::size_t slot_count = 21;
inline constexpr std::size_t holiday_count = 24;

struct master_record {
    std::int16_t retention_days = 0;
    std::array<char, 7> workdays{};  // Sunday first: 'X' work day, blank not
    char unused = ' ';               // byte 9 carries nothing but is kept as found
    time4 hours_start{};
    time4 hours_end{};
    std::array<time4, slot_count> slot_times{};
    std::array<date8, holiday_count> holidays{};
    bool operator==(const master_record&) const = default;
};

using master_bytes = std::array<std::uint8_t, master_record_size>;
master_bytes encode_master(const master_record& rec);
master_record decode_master(const master_bytes& bytes);

// The content of a new year without a template; byte 9 keeps what rec held.
void set_master_defaults(master_record& rec);

inline constexpr std::size_t schedule_record_size = 74;
inline constexpr int schedule_record_count = 21;  // record 0 the day line, 1..20 the periods
inline constexpr std::size_t line_text_size = 52;

struct schedule_record {
    char line_state = ' ';  // blank never written, 'U' in use, 'C' cleared
    char line_kind = ' ';   // 'I' own entry, 'M' written by a meeting
    time4 stamp_time = no_time;
    date8 stamp_date = no_date;
    std::array<char, 8> stamp_user = fixed_text<8>("");
    std::array<char, line_text_size> line_text = fixed_text<line_text_size>("");
    bool operator==(const schedule_record&) const = default;
};

using schedule_bytes = std::array<std::uint8_t, schedule_record_size>;
schedule_bytes encode_schedule(const schedule_record& rec);
schedule_record decode_schedule(const schedule_bytes& bytes);

}  // namespace cal
