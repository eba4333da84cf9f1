/*
 * Steps a date through its day number, so month and year ends need no arithmetic of their own, and
 * brings in another year's master when a step crosses a year end. step_workday searches on copies
 * and hands them back only on success, while step_day changes the caller's date before it loads.
 * years_have_masters looks only for the files and loads none.
 */
#include "calendar/vncal/workday_step.h"

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/lib/work_periods.h"

namespace vncal {

int step_workday(program& p, cal::date8& date, cal::master_record& master, int direction,
                 std::string& message) {
    cal::date8 d = date;
    cal::master_record m = master;
    for (int n = 0; n < 3660; ++n) {
        const int year = cal::year_of(d);
        d = cal::date_of_day(cal::day_number(d) + direction);
        // d and m must belong to the same year before is_workday is asked: forward from 19881231
        // loads 1989, back from 19890101 loads 1988.
        if (cal::year_of(d) != year) {
            int rc = load_year(p, d, m);
            if (rc == cal::master_missing) {
                message = no_master_text(d);
                return step_refused;
            }
            if (rc != 0) return rc;
        }
        if (cal::is_workday(d, m)) {
            date = d;
            master = m;
            return 0;
        }
    }
    message = cal::cal_error_text(cal::err_not_workday);
    return step_refused;
}

int step_day(program& p, cal::date8& date, cal::master_record& master) {
    const int year = cal::year_of(date);
    date = cal::date_of_day(cal::day_number(date) + 1);
    if (cal::year_of(date) == year) return 0;
    int rc = load_year(p, date, master);
    // Every load failure is folded into err_io here, a missing master included.
    return rc == 0 ? 0 : cal::err_io;
}

bool years_have_masters(program& p, const cal::date8& first, const cal::date8& last,
                        std::string& message) {
    // Both end years are checked; a first year later than the last runs no pass and gives true.
    for (int y = cal::year_of(first); y <= cal::year_of(last); ++y) {
        const cal::date8 d = cal::with_year(first, y);
        if (!cal::master_exists(p.files, p.cal_dir, d)) {
            message = no_master_text(d);
            return false;
        }
    }
    return true;
}

}  // namespace vncal
