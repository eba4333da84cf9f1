// VNCALMAS: the administrator's yearly set-up of the calendar master files.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "calendar/lib/cal_files.h"
#include "calendar/lib/calendar_fields.h"
#include "calendar/lib/screen_editor.h"
#include "console/session.h"

namespace vncalmas {

inline constexpr int status_ok = 0;
inline constexpr int status_usage = 2;
inline constexpr int status_no_directory = 3;

// The whole state of one run.
struct program {
    program(console::session& s, std::ostream& out);

    console::console& con;
    cal::cal_files files;
    cal::screen_editor ed;
    cal::calendar_fields screens;  // this run's copy of the shared descriptor table
    cal::master_form_fields& fields = screens.master_form;
    std::string cal_dir;
    cal::date8 form_date{};
    cal::master_record form_record{};
    bool update_mode = false;
};

// The checks made before the screen is set up: the argument count and the calendar directory.
// Writes the failure to out and returns its status, or 0 with cal_dir set.
int check_start(const std::vector<std::string>& args, platform::dos_services& dos, std::ostream& out,
                std::string& cal_dir);

// The year loop from today's year until F4 or F6. out receives the line of a fatal end.
int run_vncalmas(console::session& s, const std::string& cal_dir, std::ostream& out,
                 cal::retry_policy retry = {});

}  // namespace vncalmas
