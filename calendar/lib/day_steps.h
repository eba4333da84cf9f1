// Stepping the working date one day, loading the new year's master at a year end.
#pragma once
#include <string_view>

#include "calendar/lib/cal_files.h"

namespace cal {

// 0, or master_load's result for the new year (master_missing ends the program).
int next_day(cal_files& cf, std::string_view dir, date8& date, master_record& master);
int prev_day(cal_files& cf, std::string_view dir, date8& date, master_record& master);

}  // namespace cal
