// Day numbers make dates countable: day 0 is 1 March of year 0, proleptic Gregorian.
#pragma once
#include <cstdint>

#include "calendar/lib/cal_text.h"
#include "platform/dos/clock.h"

namespace cal {

std::int32_t day_number(const date8& date);
date8 date_of_day(std::int32_t n);
date8 date_add_days(std::int32_t n, const date8& date);
std::int32_t days_between(const date8& a, const date8& b);
// 8 digits that name a day of the calendar: the day number leads back to the same text.
bool is_date(const date8& date);
// 0 Sunday to 6 Saturday, the order of a master record's workdays; -1 for a text that is not a
// date (a corrupt or foreign file), so that no caller indexes a table with it.
int weekday(const date8& date);

date8 today(const platform::dos_clock& clock);
time4 now_hhmm(const platform::dos_clock& clock);

// The same date in year y (the day is not checked).
date8 with_year(const date8& date, int year);
int year_of(const date8& date);

}  // namespace cal
