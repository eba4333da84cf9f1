// Meeting scheduling: the set-up screen for a new meeting and the screen of an
// existing one.
#pragma once
#include <cstdint>

#include "calendar/vncal/program.h"

namespace vncal {

// A meeting as the day view selects it: its stamp and its first and last periods.
struct meeting_ref {
    cal::time4 stamp_time = cal::no_time;
    cal::date8 stamp_date = cal::no_date;
    std::array<char, 8> scheduler = cal::fixed_text<8>("");
    int first = -1;
    int last = -1;
};

// From the main menu: a new meeting scheduled by the running user.
std::uint16_t meeting_scheduling_new(program& p);
// From the day view: the meeting of a selected line on date.
std::uint16_t meeting_scheduling_existing(program& p, const cal::date8& date,
                                          const cal::master_record& master,
                                          const meeting_ref& meeting);

}  // namespace vncal
