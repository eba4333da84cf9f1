#include "calendar/lib/day_steps.h"

#include "calendar/lib/day_numbers.h"

namespace cal {
namespace {
bool month_day_is(const date8& date, std::string_view mmdd) {
    return std::string_view(date.data() + 4, 4) == mmdd;
}
}  // namespace

int next_day(cal_files& cf, std::string_view dir, date8& date, master_record& master) {
    date = date_of_day(day_number(date) + 1);
    return month_day_is(date, "0101") ? master_load(cf, dir, date, master) : 0;
}

int prev_day(cal_files& cf, std::string_view dir, date8& date, master_record& master) {
    date = date_of_day(day_number(date) - 1);
    return month_day_is(date, "1231") ? master_load(cf, dir, date, master) : 0;
}

}  // namespace cal
