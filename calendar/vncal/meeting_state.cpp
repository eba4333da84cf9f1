#include "calendar/vncal/meeting_state.h"

#include <algorithm>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/lib/work_periods.h"
#include "calendar/vncal/day_holds.h"
#include "calendar/vncal/workday_step.h"

namespace vncal {
namespace {

constexpr int max_time_steps = 21 * 3660;  // ten years of periods

bool belongs(const meeting_state& m, const cal::schedule_record& rec) {
    return rec.line_state == 'U' && rec.line_kind == 'M' && rec.stamp_time == m.stamp_time &&
           rec.stamp_date == m.stamp_date &&
           cal::compare_folded(rec.stamp_user.data(), m.scheduler.data(), 8) == 0;
}

bool blank_text(const std::array<char, cal::line_text_size>& text) {
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

// One open and one read of the whole file; a file that is not there is a free day, found
// without a directory search. A day that another node is booking is waited for a little.
void load_entry(meeting_state& m, user_entry& e) {
    auto& dos = m.p.files.files;
    const std::string path = cal::schedule_path(m.p.cal_dir, "\\" + trimmed_name(e.name), m.m_date);
    int h =
        cal::open_retrying(m.p.files, path, 0, m.p.files.schedule_retry, m.p.files.schedule_limit);
    if (h == -platform::dos_error::file_not_found) {
        e.load_state = ' ';
        return;
    }
    if (h < 0) {
        e.load_state = 'F';
        return;
    }
    std::array<std::uint8_t, cal::schedule_record_size * cal::schedule_record_count> bytes{};
    long n = dos.dos_read(h, bytes.data(), bytes.size());
    dos.dos_close(h);
    if (n != static_cast<long>(bytes.size())) {
        e.load_state = 'F';  // a short or foreign file: not available, never a fault of ours
        return;
    }
    auto rec_of = [&](int k) {
        cal::schedule_bytes b{};
        std::copy_n(bytes.begin() + static_cast<long>(cal::schedule_record_size) * k, b.size(), b.begin());
        return cal::decode_schedule(b);
    };
    if (rec_of(0).line_state == 'U') {
        e.load_state = 'U';
        return;
    }
    e.load_state = 'P';
    for (int k = 1; k < cal::schedule_record_count; ++k) {
        const cal::schedule_record rec = rec_of(k);
        char mark = ' ';
        if (belongs(m, rec)) {
            mark = 'M';
            if (blank_text(m.m_text) && !blank_text(rec.line_text)) m.m_text = rec.line_text;
        } else if (rec.line_state == 'U') {
            mark = 'U';
        }
        e.marks[static_cast<std::size_t>(k - 1)] = mark;
    }
}

struct snapshot {
    cal::date8 date;
    cal::master_record master;
    int first, last;
    cal::time4 start;
};
snapshot take(const meeting_state& m) { return {m.m_date, m.m_master, m.m_first, m.m_last, m.m_start}; }
void restore(meeting_state& m, const snapshot& s) {
    if (m.m_date != s.date) reset_marks(m);
    m.m_date = s.date;
    m.m_master = s.master;
    m.m_first = s.first;
    m.m_last = s.last;
    m.m_start = s.start;
}

const cal::time4& slot(const meeting_state& m, int k) {
    return m.m_master.slot_times[static_cast<std::size_t>(std::clamp(k, 0, 20))];
}

bool in_hours(const meeting_state& m) {
    return cal::period_in_hours(m.m_first, m.m_master) && cal::period_in_hours(m.m_last, m.m_master);
}

// One step of the time in direction; moves the date at the ends of the day.
int time_step(meeting_state& m, int direction, std::string& message) {
    m.m_first += direction;
    const bool off_day = direction > 0 ? !cal::period_valid(m.m_first, m.m_master) : m.m_first < 0;
    if (off_day) {
        const int year = cal::year_of(m.m_date);
        if (int rc = step_workday(m.p, m.m_date, m.m_master, direction, message)) return rc;
        reset_marks(m);
        if (cal::year_of(m.m_date) != year && !fits_in_hours(m)) {
            message = "not schedulable";
            return step_refused;
        }
        m.m_first = direction > 0 ? 0 : 20;
    }
    m.m_start = slot(m, m.m_first);
    meeting_end(m);
    return 0;
}

int move_time(meeting_state& m, int direction, std::string& message) {
    if (!fits_in_hours(m)) {
        message = "not schedulable";
        return step_refused;
    }
    const snapshot before = take(m);
    for (int n = 0; n < max_time_steps; ++n) {
        if (int rc = time_step(m, direction, message)) {
            restore(m, before);
            return rc;
        }
        if (in_hours(m)) return 0;
    }
    restore(m, before);
    message = "not schedulable";
    return step_refused;
}

}  // namespace

std::string trimmed_name(const std::array<char, 8>& name) {
    std::string s(name.data(), name.size());
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void build_user_list(meeting_state& m) {
    m.users.clear();
    std::string found;
    for (int hit = cal::find_first(m.p.files, m.p.cal_dir + "\\*.*", 0x10, found);
         hit && m.users.size() < max_users; hit = cal::find_next(m.p.files, found)) {
        if (found.empty() || found[0] == '.') continue;
        user_entry e;
        e.name = cal::fixed_text<8>(found);
        for (char& c : e.name) c = cal::fold_upper(c);
        m.users.push_back(e);
    }
}

void reset_marks(meeting_state& m) {
    for (auto& e : m.users) e.load_state = 'X';
}

char user_status(meeting_state& m, std::string_view typed_name) {
    std::string name;
    if (!user_name_valid(typed_name, name)) return '*';
    const auto key = cal::fixed_text<8>(name);
    for (auto& e : m.users) {
        if (cal::compare_folded(e.name.data(), key.data(), 8) != 0) continue;
        if (e.load_state == 'X') load_entry(m, e);
        if (e.load_state != 'P') return e.load_state;
        char first_mark = ' ';
        for (int k = std::max(m.m_first, 0); k <= std::min(m.m_last, 19); ++k) {
            char mark = e.marks[static_cast<std::size_t>(k)];
            if (mark == 'M') return 'M';
            if (first_mark == ' ') first_mark = mark;
        }
        return first_mark;
    }
    return '*';
}

std::string_view status_text(char status) {
    switch (status) {
        case ' ': return "available for meeting";
        case 'M': return "scheduled to attend meeting";
        case 'U': return "other activity scheduled";
        case 'F': return "schedule file not available";
        default: return "";
    }
}

void meeting_end(meeting_state& m) {
    m.m_last = cal::period_of_time(
        cal::time_of_minutes(cal::minutes_of(m.m_start) + cal::minutes_of(m.m_length) - 1), m.m_master);
}

bool fits_in_hours(const meeting_state& m) {
    meeting_state probe(m.p);
    probe.m_master = m.m_master;
    probe.m_length = m.m_length;
    for (int k = 0; k < 20; ++k) {
        if (!cal::period_in_hours(k, m.m_master)) continue;
        probe.m_first = k;
        probe.m_start = slot(m, k);
        meeting_end(probe);
        if (in_hours(probe)) return true;
    }
    return false;
}

int next_time(meeting_state& m, std::string& message) { return move_time(m, 1, message); }
int prev_time(meeting_state& m, std::string& message) { return move_time(m, -1, message); }

int step_date(meeting_state& m, int direction, std::string& message) {
    int rc = step_workday(m.p, m.m_date, m.m_master, direction, message);
    if (rc == 0) reset_marks(m);
    return rc;
}

int find_first_free(meeting_state& m, const std::vector<std::string>& names, std::string& message) {
    const snapshot before = take(m);
    for (;;) {
        bool all_free = true;
        for (const auto& name : names)
            if (user_status(m, name) != ' ') {
                all_free = false;
                break;
            }
        if (all_free) return 0;
        if (int rc = next_time(m, message)) {
            restore(m, before);
            return rc;
        }
    }
}

namespace {

// Whether the meeting's lines of the current schedule file are free for it: the day line not in
// use, and each of its period lines free or already this meeting's.
int lines_free(meeting_state& m, bool& free) {
    cal::schedule_record rec;
    free = true;
    for (int k = 0; k <= m.m_last + 1 && free; k = k == 0 ? m.m_first + 1 : k + 1) {
        if (cal::schedule_read(m.p.files, k, rec) != 0) return cal::err_io;
        if (rec.line_state == 'U' && (k == 0 || !belongs(m, rec))) free = false;
    }
    return 0;
}

void forget_marks(meeting_state& m, const std::string& name) {
    const auto key = cal::fixed_text<8>(name);
    for (auto& e : m.users)
        if (cal::compare_folded(e.name.data(), key.data(), 8) == 0) e.load_state = 'X';
}

// While a day is waited for, the message line says so and the screen stays up to date.
struct wait_shown {
    explicit wait_shown(meeting_state& m_in)
        : m(m_in), saved(m.p.files.schedule_retry.between_tries) {
        m.p.files.schedule_retry.between_tries = [this] {
            if (!shown) cal::put_field(m.p.ed, m.f.message, "Please Wait");
            shown = true;
            if (saved) saved();
            m.p.con.kbd_ready();
        };
    }
    ~wait_shown() {
        m.p.files.schedule_retry.between_tries = saved;
        if (shown) cal::clear_field(m.p.ed, m.f.message);
    }
    meeting_state& m;
    std::function<void()> saved;
    bool shown = false;
};

}  // namespace

std::vector<bool> book_attendees(meeting_state& m, const std::vector<std::string>& names) {
    program& p = m.p;
    std::vector<bool> booked(names.size(), false);
    wait_shown waiting(m);
    day_holds holds(p.files);
    std::vector<held_day> days;
    for (const auto& name : names) days.push_back({"\\" + name, m.m_date});
    if (int rc = holds.take(p.cal_dir, days)) {
        fail(p, rc);
        return booked;
    }
    // With every day held, nobody can take a line between these checks and the writes.
    const std::string by = "\\" + trimmed_name(m.scheduler);
    for (const auto& day : holds.days()) {
        if (day.handle <= 0) continue;
        holds.use(day);
        bool free = false;
        int rc = lines_free(m, free);
        for (int k = m.m_first + 1; rc == 0 && free && k <= m.m_last + 1; ++k)
            rc = cal::record_line(p.files, k, m.m_text, by, 'M', m.stamp_date, m.stamp_time);
        if (rc != 0) {
            fail(p, cal::err_io);
            break;
        }
        for (std::size_t i = 0; i < names.size(); ++i)
            if (free && same_user(names[i], day.user)) booked[i] = true;
    }
    if (holds.release() != 0) fail(p, cal::err_io);
    // Their marks are read again the next time they are asked for.
    for (const auto& name : names) forget_marks(m, name);
    return booked;
}

bool cancel_user(meeting_state& m, const std::string& name) {
    program& p = m.p;
    const std::string user = "\\" + name;
    wait_shown waiting(m);
    if (cal::schedule_open_waiting(p.files, cal::schedule_path(p.cal_dir, user, m.m_date), 2) != 0)
        return false;
    cal::schedule_record rec;
    for (int k = m.m_first + 1; k <= m.m_last + 1 && p.fatal == 0; ++k) {
        if (cal::schedule_read(p.files, k, rec) != 0) {
            fail(p, cal::err_io);
            break;
        }
        if (!belongs(m, rec)) continue;
        rec.line_state = 'C';
        if (cal::schedule_write(p.files, k, rec) != 0) fail(p, cal::err_io);
    }
    if (cal::schedule_close(p.files) != 0) fail(p, cal::err_io);
    forget_marks(m, name);
    return p.fatal == 0;
}

std::string name_list(std::string_view label, const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string text(label);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) text += ' ';
        text += names[i];
    }
    return text;
}

}  // namespace vncal
