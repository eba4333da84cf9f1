// Work days and the schedule slots and periods of a year's master record.
#pragma once
#include "calendar/lib/cal_records.h"

namespace cal {

// A work day by the weekday flags and not one of the holidays. The holiday scan stops at the
// first entry not earlier than date, so it relies on the set holidays standing in ascending order.
bool is_workday(const date8& date, const master_record& master);

// Period k runs from slot k to slot k + 1; valid when both are set.
bool period_valid(int k, const master_record& master);
// Valid and starting inside working hours (only the start is tested).
bool period_in_hours(int k, const master_record& master);
// The period containing time, -1 before slot 0, the last set slot at or after it.
int period_of_time(const time4& time, const master_record& master);

}  // namespace cal
