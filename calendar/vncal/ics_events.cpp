#include "calendar/vncal/ics_events.h"

#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/vncal_fields.h"
#include "platform/screen/cp437.h"

namespace vncal {
namespace {

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The first count characters of text as UTF-8, trailing blanks dropped.
std::string trimmed_utf8(const char* text, std::size_t count) {
    while (count > 0 && (text[count - 1] == ' ' || text[count - 1] == '\0')) --count;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t cp = platform::cp437_to_unicode(static_cast<std::uint8_t>(text[i]));
        append_utf8(out, cp == 0 ? U' ' : cp);  // NUL shows blank on the screen too
    }
    return out;
}

template <std::size_t N>
std::string trimmed_utf8(const std::array<char, N>& text) {
    return trimmed_utf8(text.data(), N);
}

// A meeting's text is its set-up screen's description, a blank and the place: where the place
// begins in it.
std::size_t place_offset() {
    const meeting_fields layout;
    return static_cast<std::size_t>(layout.place.col - layout.text.col);
}

// The part of a meeting's text from first, count long, without the blanks around it.
std::string meeting_part(const std::array<char, cal::line_text_size>& text, std::size_t first,
                         std::size_t count) {
    for (; count > 0 && text[first] == ' '; --count) ++first;
    return trimmed_utf8(text.data() + first, count);
}

bool is_time(const cal::time4& t) {
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return cal::read_digits(t.data(), 2) < 24 && cal::read_digits(t.data() + 2, 2) < 60;
}

bool same_entry(const cal::schedule_record& a, const cal::schedule_record& b) {
    return a.line_kind == b.line_kind && a.line_text == b.line_text &&
           a.stamp_time == b.stamp_time && a.stamp_date == b.stamp_date &&
           a.stamp_user == b.stamp_user;
}

ics_event event_of(const cal::date8& date, const cal::schedule_record& rec, bool own) {
    ics_event ev;
    ev.date = date;
    ev.is_private = rec.line_text[0] == '*';
    ev.summary = ev.is_private && !own ? "busy" : line_text_utf8(rec.line_text);
    if (rec.line_kind == 'M') {
        ev.organizer = trimmed_utf8(rec.stamp_user);
        if (!ev.is_private || own) {
            const std::size_t at = place_offset();
            ev.summary = meeting_part(rec.line_text, 0, at);
            ev.location = meeting_part(rec.line_text, at, rec.line_text.size() - at);
        }
    }
    // A stamp that is no moment (a damaged line) stands at the start of the event's own day.
    const bool stamped = cal::is_date(rec.stamp_date) && is_time(rec.stamp_time);
    ev.stamp_date = stamped ? rec.stamp_date : date;
    ev.stamp_time = stamped ? rec.stamp_time : cal::to_time4("0000");
    return ev;
}

std::string uid_of(std::string_view user, const ics_event& ev, const cal::schedule_record& rec) {
    std::string uid(user);
    uid += '-';
    uid += cal::as_string(ev.date);
    if (ev.all_day) {
        uid += "-DAY-";
    } else {
        uid += "-P";
        uid += static_cast<char>('0' + ev.first_period / 10);
        uid += static_cast<char>('0' + ev.first_period % 10);
        uid += '-';
    }
    uid += trimmed_utf8(rec.stamp_date);
    uid += 'T';
    uid += trimmed_utf8(rec.stamp_time);
    const std::string by = trimmed_utf8(rec.stamp_user);
    if (!by.empty()) uid += '-' + by;
    uid += "@vncal";
    return uid;
}

}  // namespace

std::string line_text_utf8(const std::array<char, cal::line_text_size>& text) {
    return trimmed_utf8(text);
}

bool slots_are_times(const cal::master_record& master) {
    const int lines = line_count(master);
    for (int i = 0; i < lines; ++i) {
        const auto& slot = master.slot_times[static_cast<std::size_t>(i)];
        if (!is_time(slot)) return false;
        if (i > 0 && !(master.slot_times[static_cast<std::size_t>(i - 1)] < slot)) return false;
    }
    return true;
}

std::vector<ics_event> day_events(std::string_view user, const cal::date8& date,
                                  const cal::master_record& master, const day_records& records,
                                  bool own) {
    std::vector<ics_event> events;
    const int lines = line_count(master);
    if (lines > 0 && records[0].line_state == 'U') {
        ics_event ev = event_of(date, records[0], own);
        ev.all_day = true;
        ev.uid = uid_of(user, ev, records[0]);
        events.push_back(std::move(ev));
    }
    // Line i is period i - 1, from slot i - 1 to slot i.
    for (int i = 1; i < lines;) {
        const auto& rec = records[static_cast<std::size_t>(i)];
        if (rec.line_state != 'U') {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < lines && records[static_cast<std::size_t>(last + 1)].line_state == 'U' &&
               same_entry(records[static_cast<std::size_t>(last + 1)], rec))
            ++last;
        ics_event ev = event_of(date, rec, own);
        ev.first_period = i - 1;
        ev.last_period = last - 1;
        ev.start = master.slot_times[static_cast<std::size_t>(i - 1)];
        ev.end = master.slot_times[static_cast<std::size_t>(last)];
        ev.uid = uid_of(user, ev, rec);
        events.push_back(std::move(ev));
        i = last + 1;
    }
    return events;
}

}  // namespace vncal
