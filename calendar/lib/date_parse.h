// Reading the dates, times and counts that users type. Results are the calendar error codes:
// 0, or 8 (date), 9 (time), 1 (count); nothing is written on failure.
#pragma once
#include <cstdint>
#include <string_view>

#include "calendar/lib/cal_text.h"
#include "console/console.h"

namespace cal {

int parse_date(std::string_view text, const console::console_config& config, date8& out);
// Supplies the year of year_from when the text has none: 12/25 in 1988 reads as 12/25/1988.
int parse_date_default_year(std::string_view text, const date8& year_from,
                            const console::console_config& config, date8& out);
int parse_time(std::string_view text, const console::console_config& config, time4& out);
int parse_count(std::string_view text, std::int16_t& out);

}  // namespace cal
