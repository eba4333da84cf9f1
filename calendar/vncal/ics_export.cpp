#include "calendar/vncal/ics_export.h"

#include <optional>
#include <vector>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/ics_events.h"
#include "calendar/vncal/ics_writer.h"
#include "calendar/vncal/program.h"

namespace vncal {
namespace {

// The node's user as VELNA names it. Without --user VELNA is needed, as at VNCAL's start-up;
// with it VELNA only tells whether the export is the user's own, and its absence means not.
int node_user(network::net_state& net, bool needed, std::ostream& err, std::string& raw_name) {
    if (needed) {
        if (int status = check_velna(net, err)) return status;
    } else {
        std::uint8_t edition = 0;
        if (network::net_locate(net, edition) <= 0) return 0;
    }
    std::array<char, 9> raw{};
    network::net_user_name(net, raw);
    raw_name = raw.data();
    return 0;
}

// The year of date whose days can be exported: its master, or nothing (with the reason on err)
// when the year has none or its slots are no times. A master that cannot be read ends the
// export with VNCAL's start-up status.
int year_master(cal::cal_files& cf, const std::string& cal_dir, const cal::date8& date,
                std::optional<cal::master_record>& out) {
    out.reset();
    const std::string path = cal::master_path(cal_dir, date);
    const int year = cal::year_of(date);
    cal::master_record master{};
    const int rc = load_year(cf, cal_dir, date, master);
    if (rc == cal::master_missing) {
        cf.out << "vncal: no master file " << path << ": the days of " << year << " are left out\n";
        return 0;
    }
    if (rc != 0) {
        cf.out << "No master file, Use vncalmas to create \n"
               << "vncal: could not read " << path << '\n';
        return status_no_master;
    }
    if (!slots_are_times(master)) {
        cf.out << "vncal: the slot times of " << path << " are not times in order: the days of "
               << year << " are left out\n";
        return 0;
    }
    out = master;
    return 0;
}

}  // namespace

int export_ics(const ics_options& opt, platform::dos_services& dos, network::net_state& net,
               std::ostream& out, std::ostream& err, std::string& cal_dir,
               const ics_limits& limits) {
    std::string node_name;
    if (int status = node_user(net, !opt.user, err, node_name)) return status;

    cal_dir = calendar_dir_of(opt.drive, dos);
    console::dos_files files(dos);
    cal::cal_files cf(files, err);
    cf.master_retry.pause = limits.master_pause;
    cf.master_retry.notice_after = limits.master_notice;
    cf.master_give_up = limits.master_wait;
    cf.master_retry.notice = [&err](const std::string& path) {
        err << "vncal: waiting for " << path << ", which another program holds open\n";
    };
    if (int status = check_calendar_dir(cf, cal_dir)) return status;
    std::string user;
    if (int status = check_user_dir(cf, cal_dir, opt.user ? *opt.user : node_name, user))
        return status;
    std::string me;
    const bool own = user_name_valid(node_name, me) && same_user(me, user);

    std::vector<ics_event> events;
    std::optional<cal::master_record> master;
    int year = -1;
    for (const auto& day : schedule_days(cf, cal_dir, user, opt.from, opt.to)) {
        if (cal::year_of(day) != year) {
            year = cal::year_of(day);
            if (int status = year_master(cf, cal_dir, day, master)) return status;
        }
        if (!master) continue;
        std::optional<day_records> records;
        if (int rc = read_day(cf, cal_dir, user, day, records)) {
            err << cal::fatal_line(rc) << "\nvncal: could not read "
                << cal::schedule_path(cal_dir, user, day)
                << (rc == cal::err_file_in_use ? ", which another program holds open" : "") << '\n';
            return cal::fatal_status;
        }
        if (!records) continue;  // gone since the directory was read
        auto day_list = day_events(name_of(user), day, *master, *records, own);
        events.insert(events.end(), day_list.begin(), day_list.end());
    }

    out << ics_calendar_text(events, name_of(user), opt.tz);
    out.flush();
    if (!out) {
        err << "vncal: the calendar could not be written to standard output\n";
        return cal::fatal_status;
    }
    return 0;
}

}  // namespace vncal
