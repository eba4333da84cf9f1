// The date and time texts the calendar screens show and print.
#pragma once
#include <string>

#include "calendar/lib/cal_text.h"
#include "console/console.h"

namespace cal {

// 8 characters: 01/06/88 in the configured field order.
std::string show_date(const date8& date, const console::console_config& config);
// Wednesday January 6, 1988; in the other orders Wednesday 6  January 1988.
std::string show_date_long(const date8& date, const console::console_config& config);
// 8 characters: " 8:30 AM", or "13:00   " on the 24-hour clock.
std::string show_time(const time4& time, const console::console_config& config);
// 5 characters: " 1:30".
std::string show_duration(const time4& time);

int minutes_of(const time4& time);
time4 time_of_minutes(int minutes);

}  // namespace cal
