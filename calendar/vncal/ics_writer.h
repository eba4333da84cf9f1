// iCalendar (RFC 5545) text of a user's events, written by libical.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "calendar/vncal/ics_events.h"

namespace vncal {

// Whether zone is a zone of the host's database ("Europe/Berlin", "UTC"). Only such names are
// looked up: no absolute path, no "." or ".." step.
bool ics_zone_known(std::string_view zone);

// One VCALENDAR of events, CRLF line ends, named after the user. tz empty: floating local
// times, as the calendar files hold them; else every time carries TZID tz and the calendar
// holds that zone's VTIMEZONE (UTC: times in UTC). DTSTAMP is each line's stamp in UTC, read
// in tz, or in the host's zone (TZ) without one.
std::string ics_calendar_text(const std::vector<ics_event>& events, std::string_view name,
                              std::string_view tz);

}  // namespace vncal
