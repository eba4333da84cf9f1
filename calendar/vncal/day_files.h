// A user's days and a year's master as the calendar files hold them, read without a screen:
// what the day view, the print screen and the iCalendar export share.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "calendar/lib/cal_files.h"

namespace vncal {

// A day's 21 records as read when it was visited.
using day_records = std::array<cal::schedule_record, cal::schedule_record_count>;

// How many lines a day has under master: lines stop before the first unset slot.
int line_count(const cal::master_record& master);

// The master of date's year into rec: 0, master_missing when the year has none (nothing is
// written anywhere), or 6 when it cannot be read (or the retry policy gave up on it).
int load_year(cal::cal_files& cf, std::string_view cal_dir, const cal::date8& date,
              cal::master_record& rec);

// Reads a day of user (a user_ref) with mode 0 and lets it go at once: nothing when it has no
// file, 7 when it cannot be opened (another program holds it), 6 when it cannot be read.
int read_day(cal::cal_files& cf, std::string_view cal_dir, std::string_view user,
             const cal::date8& date, std::optional<day_records>& out);

// The days from first to last (inclusive) that have a schedule file of user, in date order:
// one directory scan, only names of eight digits that make a date and ".ACT".
std::vector<cal::date8> schedule_days(cal::cal_files& cf, std::string_view cal_dir,
                                      std::string_view user, const cal::date8& first,
                                      const cal::date8& last);

}  // namespace vncal
