#include "calendar/vncal/ics_writer.h"

#include <libical/ical.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "calendar/lib/day_numbers.h"

namespace vncal {
namespace {

struct component_free {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using component_ptr = std::unique_ptr<icalcomponent, component_free>;

constexpr const char* product_id = "-//VELNA utilities//VNCAL//EN";

bool zone_name_safe(std::string_view zone) {
    if (zone.empty() || zone.front() == '/' || zone.back() == '/') return false;
    for (char c : zone) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+';
        if (!plain) return false;
    }
    return zone.find("//") == std::string_view::npos;
}

icaltimezone* find_zone(std::string_view zone) {
    if (!zone_name_safe(zone)) return nullptr;
    return icaltimezone_get_builtin_timezone(std::string(zone).c_str());
}

icaltimetype date_value(const cal::date8& date) {
    icaltimetype t = icaltime_null_time();  // all zero; a null date has its time fields at -1
    t.is_date = 1;
    t.year = cal::read_digits(date.data(), 4);
    t.month = cal::read_digits(date.data() + 4, 2);
    t.day = cal::read_digits(date.data() + 6, 2);
    return t;
}

icaltimetype time_value(const cal::date8& date, const cal::time4& time) {
    icaltimetype t = date_value(date);
    t.is_date = 0;
    t.hour = cal::read_digits(time.data(), 2);
    t.minute = cal::read_digits(time.data() + 2, 2);
    return t;
}

// A local time of the host's zone as UTC; read as UTC when the host cannot place it.
icaltimetype host_local_as_utc(icaltimetype t) {
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    std::tm out{};
    if (seconds == static_cast<std::time_t>(-1) || !gmtime_r(&seconds, &out))
        return icaltime_set_timezone(&t, utc);
    icaltimetype u = icaltime_null_time();
    u.year = out.tm_year + 1900;
    u.month = out.tm_mon + 1;
    u.day = out.tm_mday;
    u.hour = out.tm_hour;
    u.minute = out.tm_min;
    return icaltime_set_timezone(&u, utc);
}

// How times are written: floating, in UTC, or with the zone's TZID.
struct zone_use {
    icaltimezone* zone = nullptr;  // nullptr: floating
    std::string tzid;
    bool utc() const { return zone == icaltimezone_get_utc_timezone(); }
};

icalproperty* with_zone(icalproperty* prop, const zone_use& z) {
    if (z.zone && !z.utc()) icalproperty_add_parameter(prop, icalparameter_new_tzid(z.tzid.c_str()));
    return prop;
}

icaltimetype in_zone(icaltimetype t, const zone_use& z) {
    return z.utc() ? icaltime_set_timezone(&t, z.zone) : t;
}

// The stamp, a local time, in UTC. One that the zone cannot carry into a year libical writes
// (a damaged line) stands at the start of the event's own day.
icaltimetype stamp_utc(const ics_event& ev, const zone_use& z) {
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    icaltimetype t = time_value(ev.stamp_date, ev.stamp_time);
    icaltimetype u = t;
    if (!z.zone) {
        u = host_local_as_utc(t);
    } else {
        u = icaltime_set_timezone(&u, z.zone);
        u = icaltime_convert_to_zone(u, utc);
    }
    if (icaltime_is_valid_time(t) && icaltime_is_valid_time(u) && !icaltime_is_null_time(u)) return u;
    icaltimetype day = time_value(ev.date, cal::to_time4("0000"));
    return icaltime_set_timezone(&day, utc);
}

// A user name as a URI: the characters that a URI does not carry as they are, percent-coded.
std::string user_uri(std::string_view name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "urn:x-velna:user:";
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

icalcomponent* vevent(const ics_event& ev, const zone_use& z) {
    icalcomponent* c = icalcomponent_new_vevent();
    icalcomponent_add_property(c, icalproperty_new_uid(ev.uid.c_str()));
    icalcomponent_add_property(c, icalproperty_new_dtstamp(stamp_utc(ev, z)));
    if (ev.all_day) {
        icalcomponent_add_property(c, icalproperty_new_dtstart(date_value(ev.date)));
        icalcomponent_add_property(
            c, icalproperty_new_dtend(date_value(cal::date_add_days(1, ev.date))));
    } else {
        icalcomponent_add_property(
            c, with_zone(icalproperty_new_dtstart(in_zone(time_value(ev.date, ev.start), z)), z));
        icalcomponent_add_property(
            c, with_zone(icalproperty_new_dtend(in_zone(time_value(ev.date, ev.end), z)), z));
    }
    // A line in use with a blank text (only a damaged file has one) has no summary: readers
    // refuse an empty one.
    if (!ev.summary.empty())
        icalcomponent_add_property(c, icalproperty_new_summary(ev.summary.c_str()));
    if (!ev.location.empty())
        icalcomponent_add_property(c, icalproperty_new_location(ev.location.c_str()));
    if (ev.is_private) icalcomponent_add_property(c, icalproperty_new_class(ICAL_CLASS_PRIVATE));
    if (!ev.organizer.empty()) {
        icalproperty* who = icalproperty_new_organizer(user_uri(ev.organizer).c_str());
        icalproperty_add_parameter(who, icalparameter_new_cn(ev.organizer.c_str()));
        icalcomponent_add_property(c, who);
        icalcomponent_add_property(c, icalproperty_new_categories("MEETING"));
    }
    return c;
}

// The zone's VTIMEZONE under the plain name that the times refer to.
icalcomponent* vtimezone(const zone_use& z) {
    icalcomponent* source = icaltimezone_get_component(z.zone);
    if (!source) return nullptr;
    icalcomponent* c = icalcomponent_new_clone(source);
    if (icalproperty* id = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(id, z.tzid.c_str());
    return c;
}

}  // namespace

bool ics_zone_known(std::string_view zone) {
    icaltimezone* found = find_zone(zone);
    return found && (found == icaltimezone_get_utc_timezone() || icaltimezone_get_component(found));
}

std::string ics_calendar_text(const std::vector<ics_event>& events, std::string_view name,
                              std::string_view tz) {
    zone_use z;
    if (!tz.empty()) {
        z.zone = find_zone(tz);
        z.tzid = std::string(tz);
    }
    component_ptr cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid(product_id));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    icalproperty* title = icalproperty_new_x(std::string(name).c_str());
    icalproperty_set_x_name(title, "X-WR-CALNAME");
    icalcomponent_add_property(cal.get(), title);
    if (z.zone && !z.utc())
        if (icalcomponent* tzc = vtimezone(z)) icalcomponent_add_component(cal.get(), tzc);
    for (const auto& ev : events) icalcomponent_add_component(cal.get(), vevent(ev, z));

    char* text = icalcomponent_as_ical_string_r(cal.get());
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace vncal
