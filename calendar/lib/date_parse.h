// Reading the dates, times and counts that users type. Results are the calendar error codes:
// 0, or 8 (date), 9 (time), 1 (count); nothing is written on failure.
#pragma once
#include <cstdint>
#include <string_view>

#include "calendar/lib/cal_text.h"
#include "console/console.h"
#include "platform/dos/clock.h"

namespace cal {

// this_year is the node's year now: two year digits name the year nearest it
// (platform::year_of_two_digits), four are taken as typed; a year outside DOS's 1980 to 2107
// is no date.
int parse_date(std::string_view text, int this_year, const console::console_config& config,
               date8& out);
// Supplies the year of year_from when the text has none: 12/25 in 1988 reads as 12/25/1988.
int parse_date_default_year(std::string_view text, const date8& year_from, int this_year,
                            const console::console_config& config, date8& out);
// A date field that a screen filled with show_date of shown and reads back: its text unchanged
// is shown itself, whichever century the clock is in; anything else is read as typed, with the
// year of year_from when it has none.
int parse_shown_date(std::string_view text, const date8& shown, const date8& year_from,
                     int this_year, const console::console_config& config, date8& out);
int parse_time(std::string_view text, const console::console_config& config, time4& out);
int parse_count(std::string_view text, std::int16_t& out);

}  // namespace cal
