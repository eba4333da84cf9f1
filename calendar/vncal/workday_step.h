// Moving a date by work days across year ends, loading each new year's master on the way.
#pragma once
#include <string>

#include "calendar/vncal/program.h"

namespace vncal {

inline constexpr int step_refused = -1;

// Moves date to the next (direction 1) or previous (-1) work day, master following it. 0 when
// moved; step_refused with message set when a year on the way has no master file or no work
// day is found within ten years (date and master then stay as they were); 6 when a master
// cannot be read.
int step_workday(program& p, cal::date8& date, cal::master_record& master, int direction,
                 std::string& message);

// One calendar day on, loading the new year's master at 1 January (its existence checked
// before); 0 or 6.
int step_day(program& p, cal::date8& date, cal::master_record& master);

// Every year from first's to last's has a master file; else the message for the first that has
// none.
bool years_have_masters(program& p, const cal::date8& first, const cal::date8& last,
                        std::string& message);

}  // namespace vncal
