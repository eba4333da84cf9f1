// The day view: visiting a day, the editing loop, the input check, recording and the until copy.
#include "calendar/vncal/day_view.h"

#include <algorithm>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/date_parse.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/meeting.h"
#include "calendar/vncal/print.h"
#include "calendar/vncal/workday_step.h"

namespace vncal {
namespace {

using namespace cal::edit_bit;

constexpr std::uint16_t display_request = 0x20FF;
constexpr std::uint16_t update_request = 0x30FF;
constexpr std::uint16_t leaving_keys = f2 | f3 | f4 | f5 | f6 | pgup | pgdn;
constexpr int max_until_days = 366;

struct view {
    explicit view(program& p_in) : p(p_in), f(p_in.screens.day) {}
    program& p;
    day_view_fields& f;
    bool update = false;
    int cur_row = 2;
    int cur_col = 6;
    bool held = false;     // the own day's file, open with mode 2 as the schedule handle
    bool refused = false;  // the day's file could not be opened: drawn blank, F1 refused
    int lines = 0;
    std::optional<day_records> records;  // as read when the day was visited
    std::string pending;                  // a message to show once the day is drawn
    // From the last input check.
    std::string new_user;
    cal::date8 new_date{};
    cal::date8 new_until = cal::no_date;
    meeting_ref meeting;
};

template <std::size_t N>
std::string_view text_of(const std::array<char, N>& a) {
    return std::string_view(a.data(), N);
}

void show_error(view& v, const cal::field_desc& at, std::string_view text) {
    cal::put_field(v.p.ed, v.f.error, text);
    v.cur_row = at.row;
    v.cur_col = at.col;
}

// Opens the day shown. The own day is held with mode 2 while it is shown; another user's day is
// read with mode 0 and let go at once, so its owner can record it meanwhile.
void open_day(view& v) {
    program& p = v.p;
    v.held = false;
    v.refused = false;
    v.records.reset();
    v.lines = line_count(p.master);
    if (!is_me(p, p.shown_user)) {
        int rc = read_day(p, p.shown_user, p.work_date, v.records);
        if (rc == cal::err_file_in_use) v.refused = true;
        else if (rc != 0) fail(p, rc);
        return;
    }
    if (!cal::schedule_exists(p.files, p.cal_dir, p.work_date, p.shown_user)) return;
    if (cal::schedule_open(p.files, cal::schedule_path(p.cal_dir, p.shown_user, p.work_date), 2) != 0) {
        v.refused = true;
        return;
    }
    v.held = true;
    day_records recs;
    for (int i = 0; i < cal::schedule_record_count; ++i)
        if (cal::schedule_read(p.files, i, recs[static_cast<std::size_t>(i)]) != 0) {
            fail(p, cal::err_io);
            return;
        }
    v.records = recs;
}

void close_day(view& v) {
    if (!v.held) return;
    v.held = false;
    if (cal::schedule_close(v.p.files) != 0) fail(v.p, cal::err_io);
}

void draw_day(view& v) {
    program& p = v.p;
    auto& f = v.f;
    auto& ed = p.ed;
    const auto& config = p.con.config;
    cal::screen_reset(ed, f.message_line);
    cal::put_field(ed, f.user, name_of(p.shown_user));
    cal::put_field(ed, f.schedule_word, "Schedule");
    cal::put_field(ed, f.for_word, "for");
    cal::put_field(ed, f.date, cal::show_date(p.work_date, config));
    cal::put_field(ed, f.long_date, cal::show_date_long(p.work_date, config));
    cal::put_field(ed, f.stamp_heading, "scheduled on    at");
    cal::put_field(ed, f.legend,
                   "F1:Update F2:Meeting F3:Alter F4:Quit F5:Prt F6:Menu PgUp:Prev Day PgDn:Next Day");
    const bool mine = is_me(p, p.shown_user);
    for (int i = 0; i < v.lines; ++i) {
        auto& lf = f.lines[static_cast<std::size_t>(i)];
        cal::put_field(ed, lf.label,
                       i == 0 ? std::string("  All")
                              : cal::show_time(p.master.slot_times[static_cast<std::size_t>(i - 1)], config)
                                    .substr(0, 5));
        const cal::schedule_record* rec =
            v.records ? &(*v.records)[static_cast<std::size_t>(i)] : nullptr;
        const bool in_use = rec && rec->line_state == 'U';
        std::string_view text;
        if (in_use) text = rec->line_text[0] == '*' && !mine ? "*time occupied" : text_of(rec->line_text);
        cal::put_field(ed, lf.text, text);
        if (i == 0) {
            cal::put_field(ed, f.until_label, "until");
            cal::put_field(ed, f.until, "");
        } else if (in_use) {
            cal::put_field(ed, lf.scheduler, rec->line_kind == 'M' ? text_of(rec->stamp_user) : "");
            const std::string shown = cal::show_date(rec->stamp_date, config);
            cal::put_field(ed, lf.stamp_date,
                           std::string_view(shown).substr(config.date_order_us == 's' ? 3 : 0, 5));
            cal::put_field(ed, lf.stamp_time, cal::show_time(rec->stamp_time, config).substr(0, 5));
        }
    }
    if (v.refused) cal::put_field(ed, f.error, cal::cal_error_text(cal::err_file_in_use));
    if (!v.pending.empty()) {
        cal::put_field(ed, f.error, v.pending);
        v.pending.clear();
    }
    if (!p.notice.empty()) {
        cal::put_field(ed, f.error, p.notice);
        p.notice.clear();
    }
}

void draw_mode(view& v) {
    auto& f = v.f;
    cal::put_field(v.p.ed, f.mode_word, v.update ? "update" : "display");
    cal::put_field(v.p.ed, f.edit_legend,
                   v.update ? "F8:Restore line F9: Duplicate line F10:Erase line F7: Restore screen" : "");
    cal::put_field(v.p.ed, f.legend_word, v.update ? "Display" : "Update");
}

bool field_changed(const cal::screen_editor& ed, const cal::field_desc& field) {
    const int start = field.row * 80 + field.col;
    for (int c = start; c < start + field.width; ++c)
        if (ed.screen_text[static_cast<std::size_t>(c)] != ed.saved_text[static_cast<std::size_t>(c)])
            return true;
    return false;
}

// After Y to "record?": only the lines the user changed are written, so a line
// that another node booked meanwhile in a day that had no file survives. 0 when recorded, or
// the message shown.
bool record_changes(view& v) {
    program& p = v.p;
    const cal::date8 today = cal::today(p.con.clock());
    const cal::time4 now = cal::now_hhmm(p.con.clock());
    if (!v.held) {
        int rc = cal::schedule_open_or_create(p.files, p.cal_dir, p.work_date, p.shown_user, 2);
        if (rc == cal::err_file_in_use) {
            show_error(v, v.f.lines[0].text, cal::cal_error_text(rc));
            return false;
        }
        if (rc != 0) {
            fail(p, rc);
            return false;
        }
        v.held = true;
        v.refused = false;
    }
    for (int i = 0; i < v.lines; ++i) {
        const auto& field = v.f.lines[static_cast<std::size_t>(i)].text;
        if (!field_changed(p.ed, field)) continue;
        const auto text = cal::fixed_text<cal::line_text_size>(cal::field_text(p.ed, field));
        if (cal::record_line(p.files, i, text, p.shown_user, 'I', today, now) != 0) {
            fail(p, cal::err_io);
            return false;
        }
    }
    // The records as they now are, for a meeting selected on this visit.
    day_records recs;
    for (int i = 0; i < cal::schedule_record_count; ++i)
        if (cal::schedule_read(p.files, i, recs[static_cast<std::size_t>(i)]) != 0) {
            fail(p, cal::err_io);
            return false;
        }
    v.records = recs;
    // What is recorded is the screen's new baseline: staying on the day (F1) does not ask
    // again for lines already written, and F7 brings back the recorded text.
    for (int i = 0; i < v.lines; ++i) {
        const auto& field = v.f.lines[static_cast<std::size_t>(i)].text;
        const auto at = static_cast<std::size_t>(field.row * 80 + field.col);
        std::copy_n(p.ed.screen_text.begin() + static_cast<long>(at), field.width,
                    p.ed.saved_text.begin() + static_cast<long>(at));
    }
    return true;
}

// The meeting of the line under the cursor, from the records as drawn.
bool select_meeting(view& v) {
    program& p = v.p;
    const int line = v.cur_row - 1;
    if (v.cur_row < 2 || v.cur_row > 21 || line >= v.lines || !v.records) return false;
    const auto& sched = v.f.lines[static_cast<std::size_t>(line)].scheduler;
    const std::string who = cal::field_text_trimmed(p.ed, sched);
    if (who.empty()) return false;
    const auto& rec = (*v.records)[static_cast<std::size_t>(line)];
    v.meeting = {rec.stamp_time, rec.stamp_date, rec.stamp_user, -1, -1};
    for (int k = 1; k < cal::schedule_record_count; ++k) {
        const auto& r = (*v.records)[static_cast<std::size_t>(k)];
        if (r.line_state == 'U' && r.line_kind == 'M' && r.stamp_time == rec.stamp_time &&
            r.stamp_date == rec.stamp_date &&
            cal::compare_folded(r.stamp_user.data(), rec.stamp_user.data(), 8) == 0) {
            if (v.meeting.first < 0) v.meeting.first = k - 1;
            v.meeting.last = k - 1;
        }
    }
    return v.meeting.first >= 0;
}

std::uint16_t input_check(view& v, std::uint16_t result) {
    program& p = v.p;
    auto& f = v.f;
    auto& ed = p.ed;
    const auto& config = p.con.config;
    if ((result & f1) && !is_me(p, p.shown_user)) {
        show_error(v, f.user, "You are not cleared to update this file");
        return 0;
    }
    if ((result & f1) && !v.update && v.refused) {
        show_error(v, f.lines[0].text, cal::cal_error_text(cal::err_file_in_use));
        return 0;
    }
    if ((result & f2) && !select_meeting(v)) {
        cal::put_field(ed, f.error, "not a meeting line");
        return 0;
    }
    std::string name;
    if (!user_name_valid(cal::field_text(ed, f.user), name)) {
        show_error(v, f.user, cal::cal_error_text(cal::err_invalid_user));
        return 0;
    }
    v.new_user = "\\" + name;
    if (!same_user(v.new_user, p.shown_user) && !is_me(p, v.new_user) &&
        cal::user_dir_exists(p.files, p.cal_dir, name) != 0) {
        show_error(v, f.user, cal::cal_error_text(cal::err_invalid_user));
        return 0;
    }
    const int this_year = p.con.clock().date().year;
    if (int rc = cal::parse_shown_date(cal::field_text_trimmed(ed, f.date), p.work_date,
                                       p.work_date, this_year, config, v.new_date)) {
        show_error(v, f.date, cal::cal_error_text(rc));
        return 0;
    }
    std::string message;
    if (cal::year_of(v.new_date) != cal::year_of(p.work_date) &&
        !years_have_masters(p, v.new_date, v.new_date, message)) {
        show_error(v, f.date, message);
        return 0;
    }
    v.new_until = cal::no_date;
    const std::string until = cal::field_text_trimmed(ed, f.until);
    if (!until.empty()) {
        if (int rc =
                cal::parse_date_default_year(until, p.work_date, this_year, config, v.new_until)) {
            show_error(v, f.until, cal::cal_error_text(rc));
            return 0;
        }
        if (!(p.work_date < v.new_until)) {
            show_error(v, f.until, "Must be latter than today");
            return 0;
        }
        // The copy moves through every year up to the until date: each needs its master.
        if (!years_have_masters(p, p.work_date, v.new_until, message)) {
            show_error(v, f.until, message);
            return 0;
        }
    }
    if (result & class1) {
        if (!cal::ask_yes_no(ed, f.question, "Do you want data on the screen to be recorded? Y/N")) {
            show_error(v, f.lines[0].text, "Data not recorded - to restore screen press f7");
            return 0;
        }
        if (!record_changes(v)) return 0;
    }
    return result;
}

// The day line copied to every day from the shown date to the day before the until
// date, at most 366 days; a day that another node holds stops the copy there.
void until_copy(view& v) {
    program& p = v.p;
    cal::put_field(p.ed, v.f.error, "Please Wait");
    const auto text = cal::fixed_text<cal::line_text_size>(cal::field_text(p.ed, v.f.lines[0].text));
    const cal::date8 today = cal::today(p.con.clock());
    const cal::time4 now = cal::now_hhmm(p.con.clock());
    cal::date8 day = p.work_date;
    cal::master_record master = p.master;
    int written = 0;
    while (day < v.new_until && written < max_until_days) {
        int rc = cal::schedule_open_or_create(p.files, p.cal_dir, day, p.shown_user, 2);
        if (rc == cal::err_file_in_use) {
            v.pending = cal::cal_error_text(rc);
            break;
        }
        if (rc != 0 || cal::record_line(p.files, 0, text, p.shown_user, 'I', today, now) != 0 ||
            cal::schedule_close(p.files) != 0) {
            fail(p, cal::err_io);
            return;
        }
        ++written;
        if (step_day(p, day, master) != 0) {
            fail(p, cal::err_io);
            return;
        }
    }
    p.work_date = day;
    p.master = master;
    cal::clear_field(p.ed, v.f.error);
}

}  // namespace

std::uint16_t day_view(program& p) {
    view v(p);
    for (;;) {
        open_day(v);
        if (p.fatal) return f4;
        if (v.refused) v.update = false;  // nothing of a day held elsewhere can be recorded
        draw_day(v);
        std::uint16_t result = 0;
        for (;;) {
            draw_mode(v);
            cal::set_edit_cursor(p.ed, v.cur_row, v.cur_col, 0);
            result = cal::edit_screen(p.ed, v.update ? update_request : display_request, v.cur_row,
                                      v.cur_col);
            if (result & f5) {
                std::optional<day_records> records;
                int rc = 0;
                if (v.held) {
                    day_records recs;
                    for (int i = 0; i < cal::schedule_record_count && rc == 0; ++i)
                        rc = cal::schedule_read(p.files, i, recs[static_cast<std::size_t>(i)]);
                    if (rc == 0) records = recs;
                } else if (!v.refused) {
                    rc = read_day(p, p.shown_user, p.work_date, records);
                }
                if (rc == cal::err_io) return fail(p, rc);
                if (v.refused || rc == cal::err_file_in_use) {
                    cal::put_field(p.ed, v.f.error, cal::cal_error_text(cal::err_file_in_use));
                    result = 0;
                } else if (print_day(p, p.shown_user, p.work_date, p.master, records) != 0) {
                    cal::put_field(p.ed, v.f.error, cal::cal_error_text(cal::err_printer));
                    result = 0;
                }
            }
            if (result != 0 && !(result & f4)) result = input_check(v, result);
            if (p.fatal) break;
            if (result & f1) v.update = !v.update;
            if (result == 0) continue;
            if (!(result & leaving_keys) && v.new_date == p.work_date && v.new_until == cal::no_date &&
                same_user(v.new_user, p.shown_user))
                continue;
            break;
        }
        close_day(v);
        if (p.fatal) return f4;
        if (result & f4) return result;
        if (result & f2) {
            std::uint16_t r = meeting_scheduling_existing(p, p.work_date, p.master, v.meeting);
            if (p.fatal) return f4;
            if (r & f4) return r;
        }
        if (v.new_until != cal::no_date) {
            until_copy(v);
            if (p.fatal) return f4;
        }
        if (!same_user(v.new_user, p.shown_user)) {
            v.update = false;
            p.shown_user = v.new_user;
        }
        // After an until copy the shown date is the until date: the typed date brings it back.
        if (v.new_date != p.work_date) {
            if (cal::year_of(v.new_date) != cal::year_of(p.work_date) &&
                load_year(p, v.new_date, p.master) != 0)
                return fail(p, cal::err_io);
            p.work_date = v.new_date;
        } else if (result & (pgup | pgdn)) {
            std::string message;
            int rc = step_workday(p, p.work_date, p.master, result & pgup ? -1 : 1, message);
            if (rc == step_refused) v.pending = message;
            else if (rc != 0) return fail(p, cal::err_io);
        }
        if (result & f6) return result;
    }
}

}  // namespace vncal
