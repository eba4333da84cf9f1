/*
 * Decides whether a date is worked and which period a time falls in by comparing dates and times
 * directly with the master record's entries.
 */
#include "calendar/lib/work_periods.h"

#include "calendar/lib/day_numbers.h"

namespace cal {

bool is_workday(const date8& date, const master_record& master) {
    const int day = weekday(date);
    if (day < 0) return false;  // not a date: never a work day
    if (master.workdays[static_cast<std::size_t>(day)] != 'X') return false;
    std::size_t i = 0;
    auto cmp = date <=> master.holidays[i];
    while (cmp > 0 && i + 1 < holiday_count) cmp = date <=> master.holidays[++i];
    return cmp != 0;
}

bool period_valid(int k, const master_record& master) {
    // The limit keeps k + 1, the slot that ends the period, at 20 or below.
    if (k < 0 || k > 19) return false;
    return master.slot_times[static_cast<std::size_t>(k)] != no_time &&
           master.slot_times[static_cast<std::size_t>(k + 1)] != no_time;
}

bool period_in_hours(int k, const master_record& master) {
    if (!period_valid(k, master)) return false;
    const time4& start = master.slot_times[static_cast<std::size_t>(k)];
    return master.hours_start <= start && start < master.hours_end;
}

int period_of_time(const time4& time, const master_record& master) {
    int k = 0;
    // An unset slot compares later than a time of day and ends the loop. With slots 0800 and 0830,
    // 0829 stops at k = 1 and gives period 0.
    while (k < static_cast<int>(slot_count) && master.slot_times[static_cast<std::size_t>(k)] <= time)
        ++k;
    return k - 1;
}

}  // namespace cal
