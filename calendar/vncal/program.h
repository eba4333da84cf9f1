// VNCAL: the group calendar. One user's day-by-day schedule, meetings and printed schedules on
// files that many nodes share.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/lib/cal_files.h"
#include "calendar/lib/screen_editor.h"
#include "calendar/vncal/day_files.h"
#include "calendar/vncal/vncal_fields.h"
#include "console/session.h"
#include "network/net.h"

namespace vncal {

inline constexpr int status_ok = 0;
inline constexpr int status_usage = 2;
inline constexpr int status_no_directory = 3;
inline constexpr int status_no_velna = 4;
inline constexpr int status_no_user = 4;
inline constexpr int status_no_master = 5;

// What start-up hands the run: the calendar directory, the user and the year's master.
struct start_info {
    std::string cal_dir;  // "c:\calendar" with the drive letter replaced
    std::string me;       // user_ref: a backslash and the name, upper case
    cal::master_record master{};
};

// The whole state of one run.
struct program {
    program(console::session& s, const start_info& start, std::ostream& out);

    console::console& con;
    cal::cal_files files;
    cal::screen_editor ed;
    vncal_fields screens;  // this run's copy of the descriptor table
    std::string cal_dir;
    std::string me;          // fixed for the run
    std::string shown_user;  // follows the day view and the print screen
    cal::date8 work_date{};  // follows the day view
    cal::master_record master{};  // of work_date's year
    int fatal = 0;  // a calendar error that ends the run with status 1
    std::string notice;  // what the next screen drawn shows on its message line
    // The stamp of the last meeting this run scheduled, and the pause while a new one waits
    // for the next minute (so that two meetings never share a stamp).
    cal::time4 last_stamp_time = cal::no_time;
    cal::date8 last_stamp_date = cal::no_date;
    std::function<void()> stamp_pause;
};

// Start-up before the screen: VELNA, the arguments, the calendar directory, the user's
// directory and the master file of the current year. Writes a failure to out and returns its
// status, or 0 with info filled in. The user is the node's user name as VELNA gives it.
int check_start(const std::vector<std::string>& args, platform::dos_services& dos,
                network::net_state& net, std::ostream& out, start_info& info);

// The steps of start-up, each writing its failure's text (to out, or to the stream of cf) and
// returning its status, or 0:
// VELNA loaded, and with its server component.
int check_velna(network::net_state& net, std::ostream& out);
// The calendar directory of the drive argument's first character, else of the current drive.
std::string calendar_dir_of(std::string_view drive_arg, platform::dos_services& dos);
int check_calendar_dir(cal::cal_files& cf, const std::string& cal_dir);
// The user typed (or as VELNA names it) has a directory in the calendar: user_ref is then set.
int check_user_dir(cal::cal_files& cf, const std::string& cal_dir, std::string_view typed,
                   std::string& user_ref);

// The menu loop and the purge at the end; the exit status. out receives a fatal end's line.
int run_vncal(console::session& s, const start_info& start, std::ostream& out);
// The same on a program the caller holds, so a test can look at its state after a run that the
// keys ended.
int run_program(program& p);

// Ends the current screen with a calendar error: the run stops with status 1.
std::uint16_t fail(program& p, int code);

// A user name as typed: trimmed and upper-cased into name_out. False for a name that is empty
// or holds a blank, a wildcard or a path character: "Invalid User ID".
bool user_name_valid(std::string_view typed, std::string& name_out);
// Two user_refs (or names) equal without regard to case.
bool same_user(std::string_view a, std::string_view b);
// The name of a user_ref, without its backslash.
std::string_view name_of(std::string_view user_ref);
bool is_me(const program& p, std::string_view user_ref);

// "No master file, Use vncalmas to create YEARyyyy.MAS" for date's year.
std::string no_master_text(const cal::date8& date);
// load_year of day_files.h on the run's files.
int load_year(program& p, const cal::date8& date, cal::master_record& rec);

// read_day of day_files.h on the run's files.
int read_day(program& p, std::string_view user, const cal::date8& date,
             std::optional<day_records>& out);

// The purge at the end of the run; 0 or a calendar error.
int purge_old_schedules(program& p);

}  // namespace vncal
