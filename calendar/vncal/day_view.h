// The day view: one user's schedule for one day, paged by work day, edited and recorded on the
// own schedule only.
#pragma once
#include <cstdint>

#include "calendar/vncal/program.h"

namespace vncal {

// Runs until F4 (end of the run) or F6 (back to the menu); changes shown_user, work_date and
// master in place.
std::uint16_t day_view(program& p);

}  // namespace vncal
