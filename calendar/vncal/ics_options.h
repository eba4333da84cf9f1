// The command line of vncal --ics: which user, which days, which time zone, which drive.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/lib/cal_text.h"

namespace vncal {

// The last day an export can hold: iCalendar readers take years up to 3000, and a whole day's
// event ends on the next day.
inline constexpr std::string_view ics_last_day = "29991231";

struct ics_options {
    std::optional<std::string> user;      // --user NAME as typed; else the node's user
    cal::date8 from = cal::to_date8("00000101");  // --from, inclusive
    cal::date8 to = cal::to_date8(ics_last_day);  // --to, inclusive
    std::string tz;     // --tz ZONE (a name of the host's zone database); empty: floating times
    std::string drive;  // the [d] argument; empty: the current drive
};

// The words after --ics. False with what is wrong in error: an unknown or repeated option, a
// missing value, a date that is not yyyymmdd (up to ics_last_day), a range that ends before it
// starts, a zone
// that the host does not know, a second drive argument.
bool parse_ics_options(const std::vector<std::string>& words, ics_options& out, std::string& error);

}  // namespace vncal
