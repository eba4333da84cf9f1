// The two screens of meeting scheduling: the set-up of a new meeting and an existing meeting.
#include "calendar/vncal/meeting.h"

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/date_parse.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/lib/work_periods.h"
#include "calendar/vncal/meeting_state.h"
#include "calendar/vncal/workday_step.h"

namespace vncal {
namespace {

using namespace cal::edit_bit;

constexpr std::uint16_t setup_request_full = 0x32FB;
constexpr std::uint16_t setup_request_short = 0x3238;
constexpr std::uint16_t display_request = 0x002B;
constexpr std::uint16_t update_request = 0x123B;

void message(meeting_state& m, std::string_view text) { cal::put_field(m.p.ed, m.f.message, text); }

void refuse(meeting_state& m, const cal::field_desc& at, std::string_view text) {
    message(m, text);
    m.cur_row = at.row;
    m.cur_col = at.col;
}

void draw_common(meeting_state& m, std::string_view title) {
    auto& ed = m.p.ed;
    auto& f = m.f;
    cal::screen_reset(ed, f.message_line);
    cal::put_field(ed, f.title, title);
    cal::put_field(ed, f.scheduled_by, "of meeting scheduled by");
    cal::put_field(ed, f.scheduler, trimmed_name(m.scheduler));
    cal::put_field(ed, f.heading, "Date   Time    Duration     Activity Description             Place");
    cal::put_field(ed, f.names_heading, "Name    Status");
    cal::put_field(ed, f.legend, "F4: Quit F6 Prev screen F7:Restore Screen F8:Restore line");
}

void draw_when(meeting_state& m) {
    auto& ed = m.p.ed;
    auto& f = m.f;
    const auto& config = m.p.con.config;
    cal::put_field(ed, f.for_word, "for");
    cal::put_field(ed, f.long_date, cal::show_date_long(m.m_date, config));
    cal::put_field(ed, f.date, cal::show_date(m.m_date, config));
    cal::put_field(ed, f.start, cal::show_time(m.m_start, config));
    cal::put_field(ed, f.duration, cal::show_duration(m.m_length));
}

void draw_help(meeting_state& m, std::initializer_list<std::string_view> lines) {
    std::size_t k = 0;
    for (auto line : lines) cal::put_field(m.p.ed, m.f.help[k++], line);
    for (; k < m.f.help.size(); ++k) cal::put_field(m.p.ed, m.f.help[k], "");
}

std::vector<std::string> names_on_screen(meeting_state& m) {
    std::vector<std::string> names;
    for (const auto& field : m.f.names) {
        std::string name = cal::field_text_trimmed(m.p.ed, field);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The status column: a row is rewritten only when its text changes.
void refresh_status(meeting_state& m) {
    for (std::size_t i = 0; i < m.f.names.size(); ++i) {
        std::string name = cal::field_text_trimmed(m.p.ed, m.f.names[i]);
        std::string text(name.empty() ? std::string_view() : status_text(user_status(m, name)));
        if (cal::field_text_trimmed(m.p.ed, m.f.status[i]) != text) cal::put_field(m.p.ed, m.f.status[i], text);
    }
}

// The name as the user list and the files know it: trimmed, upper case.
std::string canonical(std::string_view typed) {
    std::string name;
    return user_name_valid(typed, name) ? name : std::string(typed);
}

bool names_are_users(meeting_state& m) {
    for (const auto& field : m.f.names) {
        std::string name = cal::field_text_trimmed(m.p.ed, field);
        if (!name.empty() && user_status(m, name) == '*') {
            refuse(m, field, "Not a calendar system user");
            return false;
        }
    }
    return true;
}

// Books the meeting for the names on the screen whose status is blank, all at once; left_out
// gets, in screen order, the names neither booked nor attending already. Whether any was booked.
bool book_free_names(meeting_state& m, std::vector<std::string>& left_out) {
    std::vector<std::string> names, free;
    std::vector<char> status;
    for (const auto& typed : names_on_screen(m)) {
        names.push_back(canonical(typed));
        status.push_back(user_status(m, names.back()));
        if (status.back() == ' ') free.push_back(names.back());
    }
    const std::vector<bool> booked = book_attendees(m, free);
    bool any = false;
    for (std::size_t i = 0, j = 0; i < names.size(); ++i) {
        const bool is_booked = status[i] == ' ' && booked[j++];
        any = any || is_booked;
        if (!is_booked && status[i] != 'M') left_out.push_back(names[i]);
    }
    return any;
}

// Validation of the set-up screen, its checks in their fixed order; false after a message.
bool validate_setup(meeting_state& m, std::uint16_t result) {
    program& p = m.p;
    auto& ed = p.ed;
    auto& f = m.f;
    const auto& config = p.con.config;
    const cal::date8 today = cal::today(p.con.clock());
    cal::date8 date{};
    if (int rc = cal::parse_shown_date(cal::field_text_trimmed(ed, f.date), m.m_date, today,
                                       cal::year_of(today), config, date)) {
        refuse(m, f.date, cal::cal_error_text(rc));
        return false;
    }
    cal::master_record master = m.m_master;
    if (m.m_date == cal::no_date || cal::year_of(date) != cal::year_of(m.m_date)) {
        int rc = load_year(p, date, master);
        if (rc == cal::master_missing) {
            refuse(m, f.date, no_master_text(date));
            return false;
        }
        if (rc != 0) {
            fail(p, cal::err_io);
            return false;
        }
    }
    if (!cal::is_workday(date, master)) {
        refuse(m, f.date, cal::cal_error_text(cal::err_not_workday));
        return false;
    }
    if (date != m.m_date) reset_marks(m);
    m.m_date = date;
    m.m_master = master;
    cal::time4 start{};
    if (int rc = cal::parse_time(cal::field_text_trimmed(ed, f.start), config, start)) {
        refuse(m, f.start, cal::cal_error_text(rc));
        return false;
    }
    m.m_start = start;
    m.m_first = cal::period_of_time(start, m.m_master);
    if (!cal::period_valid(m.m_first, m.m_master)) {
        refuse(m, f.start, "not schedulable");
        return false;
    }
    cal::time4 length{};
    if (int rc = cal::parse_time(cal::field_text_trimmed(ed, f.duration), config, length)) {
        refuse(m, f.duration, cal::cal_error_text(rc));
        return false;
    }
    m.m_length = length;
    if (cal::minutes_of(length) == 0) {  // a meeting of no time books no line
        refuse(m, f.duration, cal::cal_error_text(cal::err_invalid_time));
        return false;
    }
    if (cal::minutes_of(start) + cal::minutes_of(length) - 1 >= 1440) {
        refuse(m, f.duration, "runs past midnight");
        return false;
    }
    meeting_end(m);
    if (!cal::period_valid(m.m_last, m.m_master)) {
        refuse(m, f.duration, "runs past end of schedule");
        return false;
    }
    if (result & (f1 | f6)) {
        const std::string row = cal::field_text(ed, f.text);
        if (row.find_first_not_of(' ') == std::string::npos) {
            refuse(m, f.description, "missing activity description");
            return false;
        }
        m.m_text = cal::fixed_text<cal::line_text_size>(row);
    }
    return names_are_users(m);
}

// A stamp no other meeting of this run has: within the same minute, wait for the next.
void take_stamp(meeting_state& m) {
    program& p = m.p;
    cal::date8 d = cal::today(p.con.clock());
    cal::time4 t = cal::now_hhmm(p.con.clock());
    if (d == p.last_stamp_date && t == p.last_stamp_time) {
        message(m, "Please Wait");
        while (d == p.last_stamp_date && t == p.last_stamp_time) {
            p.stamp_pause();
            d = cal::today(p.con.clock());
            t = cal::now_hhmm(p.con.clock());
        }
        cal::clear_field(p.ed, m.f.message);
    }
    m.stamp_date = d;
    m.stamp_time = t;
    m.scheduler = m.me_name;
}

std::uint16_t setup_screen(meeting_state& m) {
    program& p = m.p;
    auto& ed = p.ed;
    auto& f = m.f;
    for (;;) {  // each new meeting starts from an empty screen
        m.scheduler = m.me_name;  // a new meeting is always the running user's
        draw_common(m, "  Setup");
        m.m_start = cal::no_time;
        m.m_date = cal::no_date;
        m.stamp_time = cal::no_time;
        m.stamp_date = cal::no_date;
        m.m_first = m.m_last = -1;
        m.m_text = cal::fixed_text<cal::line_text_size>("");
        reset_marks(m);
        for (auto* field : {&f.date, &f.start, &f.duration, &f.description, &f.place})
            cal::put_field(ed, *field, "");
        for (auto& field : f.names) cal::put_field(ed, field, "");
        m.cur_row = f.date.row;
        m.cur_col = f.date.col;
        if (!p.notice.empty()) {
            message(m, p.notice);
            p.notice.clear();
        }
        bool restart = false;
        while (!restart) {
            const bool set = m.m_start != cal::no_time && m.m_date != cal::no_date;
            if (set)
                draw_help(m, {"Esc: Show status for this date & time", "F5:  Cancel meeting",
                              "F1:  Schedule meeting", "F2:  Find first available time for all",
                              "F10: Erase name", "PgUp: Look at previous work day or time",
                              "PgDn: Look at next work day or time"});
            else
                draw_help(m, {"Esc: Show status for this date & time", "F5:  Cancel meeting"});
            cal::set_edit_cursor(ed, m.cur_row, m.cur_col, 0);
            int row = 0, col = 0;
            std::uint16_t result =
                cal::edit_screen(ed, set ? setup_request_full : setup_request_short, row, col);
            m.cur_row = row;
            m.cur_col = col;
            const cal::date8 date_before = m.m_date;
            const cal::time4 start_before = m.m_start;
            if (result & f4) return result;
            if ((result & f6) && !(result & classes)) return result;
            if (result & f5) {
                restart = true;
                continue;
            }
            if (!validate_setup(m, result)) {
                if (p.fatal) return f4;
                continue;
            }
            const bool on_date = row == f.date.row && col >= f.date.col && col < f.date.col + f.date.width;
            std::string why;
            int rc = 0;
            if (m.m_date == date_before && on_date && (result & (pgup | pgdn)))
                rc = step_date(m, result & pgup ? -1 : 1, why);
            else if (m.m_start == start_before && !on_date && (result & (pgup | pgdn)))
                rc = result & pgdn ? next_time(m, why) : prev_time(m, why);
            if (rc == 0 && (result & f2)) rc = find_first_free(m, names_on_screen(m), why);
            if (rc != 0 && rc != step_refused) return fail(p, rc);
            draw_when(m);
            refresh_status(m);
            if (rc == step_refused) {
                message(m, why);
                continue;
            }
            if (!(result & (f1 | f6))) continue;
            if (!cal::ask_yes_no(ed, f.question, "Do you want this meeting recorded as shown ? Y/N")) {
                message(m, "Meeting not recorded");
                continue;
            }
            take_stamp(m);
            std::vector<std::string> left_out;
            const bool any = book_free_names(m, left_out);
            if (p.fatal) return f4;
            if (!any) {
                m.stamp_time = cal::no_time;
                m.stamp_date = cal::no_date;
                reset_marks(m);
                refresh_status(m);
                message(m, "Meeting not recorded");
                continue;
            }
            p.last_stamp_date = m.stamp_date;
            p.last_stamp_time = m.stamp_time;
            p.notice = name_list("Not scheduled: ", left_out);
            return result & (f1 | f6);
        }
    }
}

// Cancels the meeting for every attendee of the list; the names it could not reach.
std::vector<std::string> cancel_all(meeting_state& m, const std::vector<std::string>& keep) {
    std::vector<std::string> missed;
    for (auto& e : m.users) {
        const std::string name = trimmed_name(e.name);
        bool kept = false;
        for (const auto& k : keep) kept = kept || same_user(k, name);
        if (kept || user_status(m, name) != 'M') continue;
        if (!cancel_user(m, name)) missed.push_back(name);
        if (m.p.fatal) break;
    }
    return missed;
}

std::uint16_t existing_screen(meeting_state& m) {
    program& p = m.p;
    auto& ed = p.ed;
    auto& f = m.f;
    for (;;) {  // the screen is (re)built from the files
        m.m_start = m.m_master.slot_times[static_cast<std::size_t>(m.m_first)];
        m.m_length = cal::time_of_minutes(
            cal::minutes_of(m.m_master.slot_times[static_cast<std::size_t>(m.m_last + 1)]) -
            cal::minutes_of(m.m_start));
        reset_marks(m);
        draw_common(m, m.update ? "Update" : "Display");
        message(m, "Please Wait");
        m.m_text = cal::fixed_text<cal::line_text_size>("");
        std::size_t row_at = 0;
        for (auto& e : m.users) {
            if (row_at >= f.names.size()) break;
            const std::string name = trimmed_name(e.name);
            if (user_status(m, name) == 'M') cal::put_field(ed, f.names[row_at++], name);
        }
        for (; row_at < f.names.size(); ++row_at) cal::put_field(ed, f.names[row_at], "");
        cal::clear_field(ed, f.message);
        draw_when(m);
        cal::put_field(ed, f.text, std::string_view(m.m_text.data(), m.m_text.size()));
        refresh_status(m);
        if (!p.notice.empty()) {
            message(m, p.notice);
            p.notice.clear();
        }
        m.cur_row = f.names[0].row;
        m.cur_col = f.names[0].col;
        bool rebuild = false;
        while (!rebuild) {
            if (m.update)
                draw_help(m, {"F1:  Record changes to this meeting", "F2:  Set up a new meeting",
                              "F5:  Cancel this meeting", "Esc  Show who can attend this meeting",
                              "F10: Erase name"});
            else
                draw_help(m, {"F1:  Update attendees for this meeting", "F2:  Set up a new meeting"});
            cal::put_field(ed, f.title, m.update ? "Update" : "Display");
            cal::set_edit_cursor(ed, m.cur_row, m.cur_col, 0);
            int row = 0, col = 0;
            std::uint16_t result = cal::edit_screen(ed, m.update ? update_request : display_request, row, col);
            m.cur_row = row;
            m.cur_col = col;
            if (result & f4) return result;
            if (result & f5) {
                if (!cal::ask_yes_no(ed, f.question, "Do you want to cancel this meeting ? Y/N")) {
                    message(m, "Meeting not canceled");
                    continue;
                }
                p.notice = name_list("Not canceled: ", cancel_all(m, {}));
                if (p.fatal) return f4;
                return result;
            }
            const bool names_changed = (result & class1) != 0;
            if (names_changed && !names_are_users(m)) continue;
            if (names_changed && (result & (f1 | f2 | f6))) {
                if (!cal::ask_yes_no(ed, f.question, "Do you want this meeting recorded as shown ? Y/N")) {
                    message(m, "Meeting not updated");
                    continue;
                }
                std::vector<std::string> kept, left_out;
                for (const auto& typed : names_on_screen(m)) kept.push_back(canonical(typed));
                book_free_names(m, left_out);
                if (p.fatal) return f4;
                std::vector<std::string> missed = cancel_all(m, kept);
                if (p.fatal) return f4;
                std::string said = name_list("Not scheduled: ", left_out);
                std::string also = name_list("Not canceled: ", missed);
                p.notice = said.empty() ? also : also.empty() ? said : said + "  " + also;
                // What was written is the new baseline: the screen is built again from the files.
                if (result & f1) {
                    m.update = false;
                    rebuild = true;
                    continue;
                }
                return result;
            }
            if (result & f1) {
                if (!m.update && cal::compare_folded(m.scheduler.data(), m.me_name.data(), 8) != 0) {
                    message(m, "Update of meeting scheduled by another not allowed");
                    continue;
                }
                m.update = !m.update;
                if (!m.update) rebuild = true;
                continue;
            }
            if (result & (f2 | f6)) return result;
            refresh_status(m);  // Esc
        }
    }
}

std::uint16_t meeting_scheduling(program& p, const cal::date8& date, const cal::master_record& master,
                                 const meeting_ref* existing) {
    meeting_state m(p);
    m.me_name = cal::fixed_text<8>(name_of(p.me));
    m.m_master = master;
    build_user_list(m);
    bool setup = existing == nullptr;
    if (existing) {
        m.m_date = date;
        m.m_first = existing->first;
        m.m_last = existing->last;
        m.stamp_time = existing->stamp_time;
        m.stamp_date = existing->stamp_date;
        m.scheduler = existing->scheduler;
    }
    for (;;) {
        if (setup) {
            const std::uint16_t r = setup_screen(m);
            if (p.fatal) return f4;
            if (!(r & f1)) return r;
            setup = false;  // the meeting just recorded
            m.update = false;
        } else {
            const std::uint16_t r = existing_screen(m);
            if (p.fatal) return f4;
            if (!(r & f2)) return r & ~f5;
            setup = true;
        }
    }
}

}  // namespace

std::uint16_t meeting_scheduling_new(program& p) { return meeting_scheduling(p, p.work_date, p.master, nullptr); }

std::uint16_t meeting_scheduling_existing(program& p, const cal::date8& date, const cal::master_record& master,
                                          const meeting_ref& meeting) {
    return meeting_scheduling(p, date, master, &meeting);
}

}  // namespace vncal
