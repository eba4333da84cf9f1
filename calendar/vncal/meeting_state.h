// The state of meeting scheduling: the meeting, the calendar users and their marks for the
// meeting's date, moving the meeting in time, booking and cancelling.
#pragma once
#include <string>
#include <vector>

#include "calendar/vncal/meeting.h"
#include "calendar/vncal/program.h"

namespace vncal {

inline constexpr std::size_t max_users = 99;

struct user_entry {
    std::array<char, 8> name = cal::fixed_text<8>("");
    // 'X' not read yet; blank no file that day; 'F' file not available; 'U' day line in use;
    // 'P' period marks loaded.
    char load_state = 'X';
    std::array<char, 20> marks = cal::fixed_text<20>("");  // blank free, 'U' other, 'M' this meeting
};

struct meeting_state {
    explicit meeting_state(program& p_in) : p(p_in), f(p_in.screens.meeting) {}
    program& p;
    meeting_fields& f;
    cal::date8 m_date = cal::no_date;
    cal::master_record m_master{};
    int m_first = -1;
    int m_last = -1;
    cal::time4 m_start = cal::no_time;
    cal::time4 m_length = cal::to_time4("0000");
    cal::time4 stamp_time = cal::no_time;
    cal::date8 stamp_date = cal::no_date;
    std::array<char, 8> scheduler = cal::fixed_text<8>("");
    std::array<char, 8> me_name = cal::fixed_text<8>("");
    std::array<char, cal::line_text_size> m_text = cal::fixed_text<cal::line_text_size>("");
    std::vector<user_entry> users;
    bool update = false;
    int cur_row = 3;
    int cur_col = 0;
};

// The calendar users: the directories of the calendar directory, at most 99.
void build_user_list(meeting_state& m);
void reset_marks(meeting_state& m);
// blank free, 'M' attends, 'U' other activity, 'F' file not available, '*' not a user.
char user_status(meeting_state& m, std::string_view typed_name);
std::string_view status_text(char status);

// m_last from m_start and m_length.
void meeting_end(meeting_state& m);
// Whether some start in working hours lets the meeting end in working hours too.
bool fits_in_hours(const meeting_state& m);

// Moving the meeting: 0, step_refused with the message in message, or 6. A refused move leaves
// the meeting where it was.
int next_time(meeting_state& m, std::string& message);
int prev_time(meeting_state& m, std::string& message);
int step_date(meeting_state& m, int direction, std::string& message);
// F2: the first time from the current one at which every named attendee is free.
int find_first_free(meeting_state& m, const std::vector<std::string>& names, std::string& message);

// Books the meeting's lines in the days of names (user names), all of them held from the check
// of their lines to the last write: a name whose lines are free is booked. One flag per name,
// true for those booked; none when the days could not be had (p.fatal on a file fault).
std::vector<bool> book_attendees(meeting_state& m, const std::vector<std::string>& names);
// Clears the meeting's lines of the user. False when the file cannot be opened.
bool cancel_user(meeting_state& m, const std::string& name);

// "Not scheduled: BOB CAROL" and the like; empty for no names.
std::string name_list(std::string_view label, const std::vector<std::string>& names);
std::string trimmed_name(const std::array<char, 8>& name);

}  // namespace vncal
