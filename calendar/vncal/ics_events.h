// What a day of a user's schedule becomes in another calendar: the day line an all-day event,
// each run of period lines with the same kind, text and stamp one timed event. No file and no
// iCalendar text here, only the mapping.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "calendar/vncal/day_files.h"

namespace vncal {

struct ics_event {
    cal::date8 date{};
    bool all_day = false;
    int first_period = -1;  // timed events: periods first_period to last_period
    int last_period = -1;
    cal::time4 start{};  // slot of the first period
    cal::time4 end{};    // slot after the last period
    std::string summary;   // UTF-8; a meeting's subject
    std::string location;  // UTF-8; a meeting's place, empty for an own entry
    bool is_private = false;
    std::string organizer;  // the scheduler of a meeting's lines; empty for an own entry
    cal::date8 stamp_date{};
    cal::time4 stamp_time{};
    std::string uid;  // from user, date, first period and stamp: the same on every run and node
};

// The text of a record as UTF-8: code page 437 glyphs, trailing blanks dropped.
std::string line_text_utf8(const std::array<char, cal::line_text_size>& text);

// The events of user's (a name, no backslash) day date, whose file holds records, under the
// master of its year. own: the user exports their own calendar, so private entries keep their
// text; for anyone else they are "busy", as the day view shows another user.
std::vector<ics_event> day_events(std::string_view user, const cal::date8& date,
                                  const cal::master_record& master, const day_records& records,
                                  bool own);

// Whether master's slots can be the times of events: those in use are hhmm times in ascending
// order. A damaged master would otherwise give events that end before they start.
bool slots_are_times(const cal::master_record& master);

}  // namespace vncal
