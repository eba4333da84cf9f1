#include "calendar/vncal/day_files.h"

#include <algorithm>
#include <string>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_numbers.h"

namespace vncal {

int line_count(const cal::master_record& master) {
    int n = 0;
    while (n < static_cast<int>(cal::slot_count) &&
           master.slot_times[static_cast<std::size_t>(n)] != cal::no_time)
        ++n;
    return n;
}

int load_year(cal::cal_files& cf, std::string_view cal_dir, const cal::date8& date,
              cal::master_record& rec) {
    if (!cal::master_exists(cf, cal_dir, date)) return cal::master_missing;
    if (!cal::master_open_retrying(cf, cal_dir, date, 0)) return cal::err_io;
    cal::master_record got = rec;
    int result = cal::master_read(cf, got);
    cal::master_close(cf);
    if (result == 0) rec = got;
    return result;
}

int read_day(cal::cal_files& cf, std::string_view cal_dir, std::string_view user,
             const cal::date8& date, std::optional<day_records>& out) {
    out.reset();
    if (!cal::schedule_exists(cf, cal_dir, date, user)) return 0;
    if (cal::schedule_open(cf, cal::schedule_path(cal_dir, user, date), 0) != 0)
        return cal::err_file_in_use;
    day_records recs;
    int result = 0;
    for (int i = 0; i < cal::schedule_record_count && result == 0; ++i)
        result = cal::schedule_read(cf, i, recs[static_cast<std::size_t>(i)]);
    cal::schedule_close(cf);
    if (result != 0) return cal::err_io;
    out = recs;
    return 0;
}

std::vector<cal::date8> schedule_days(cal::cal_files& cf, std::string_view cal_dir,
                                      std::string_view user, const cal::date8& first,
                                      const cal::date8& last) {
    std::vector<cal::date8> days;
    std::string found;
    std::string pattern(cal_dir);
    pattern += user;
    pattern += "\\*.ACT";
    for (int hit = cal::find_first(cf, pattern, 1, found); hit; hit = cal::find_next(cf, found)) {
        if (found.size() != 12 || found.compare(8, 4, ".ACT") != 0) continue;
        const cal::date8 day = cal::to_date8(found);
        if (!cal::is_date(day) || day < first || last < day) continue;
        days.push_back(day);
    }
    std::sort(days.begin(), days.end());
    return days;
}

}  // namespace vncal
