// vncal --ics: a user's schedule as one iCalendar, for the calendars people carry. It reads the
// calendar files through the calendar library with mode 0 and writes nothing there.
#pragma once
#include <chrono>
#include <ostream>
#include <string>

#include "calendar/vncal/ics_options.h"
#include "network/net.h"
#include "platform/dos/dos.h"

namespace vncal {

// How long a master file that another program holds open is waited for: nobody watches an
// export run from cron, so the wait has an end.
struct ics_limits {
    std::chrono::milliseconds master_wait{10000};
    std::chrono::milliseconds master_pause{200};
    std::chrono::milliseconds master_notice{3000};
};

// Identifies the user as VNCAL's start-up does (VELNA's user, or --user, whose calendar
// directory must exist), reads the user's days in the range and writes one VCALENDAR to out.
// Failures, and the years left out for want of a master file, go to err, in VNCAL's own texts
// where it has them; out gets the calendar only once every day has been read. cal_dir is set to
// the calendar directory looked at. The exit status: VNCAL's start-up statuses, 1 for a day
// that could not be read or an out that could not be written.
int export_ics(const ics_options& opt, platform::dos_services& dos, network::net_state& net,
               std::ostream& out, std::ostream& err, std::string& cal_dir,
               const ics_limits& limits = {});

}  // namespace vncal
