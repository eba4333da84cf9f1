#include "calendar/lib/date_show.h"

#include <array>
#include <string_view>

#include "calendar/lib/day_numbers.h"

namespace cal {
namespace {
constexpr std::array<std::string_view, 7> weekday_names{
    "Sunday ", "Monday ", "Tuesday ", "Wednesday ", "Thursday ", "Friday ", "Saturday "};
constexpr std::array<std::string_view, 12> month_names{
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

const char* field_order(char date_order_us) {
    if (date_order_us == 'e') return "dmy";
    if (date_order_us == 's') return "ymd";
    return "mdy";
}
}  // namespace

std::string show_date(const date8& date, const console::console_config& config) {
    std::string out;
    for (const char* f = field_order(config.date_order_us); *f; ++f) {
        int at = *f == 'y' ? 2 : *f == 'm' ? 4 : 6;
        out += date[static_cast<std::size_t>(at)];
        out += date[static_cast<std::size_t>(at + 1)];
        out += config.date_separator;
    }
    out.pop_back();  // the ninth character is the terminator
    return out;
}

std::string show_date_long(const date8& date, const console::console_config& config) {
    int month = read_digits(date.data() + 4, 2);
    int day = read_digits(date.data() + 6, 2);
    std::string_view month_name = month >= 1 && month <= 12 ? month_names[month - 1] : "";
    const int day_of_week = weekday(date);
    std::string out(day_of_week >= 0 ? weekday_names[static_cast<std::size_t>(day_of_week)] : "");
    std::string day_text = std::to_string(day);
    if (config.date_order_us == 'a') {
        out += month_name;
        out += day_text;
        out += ", ";
    } else {
        out += day_text;
        out += "  ";
        out += month_name;
    }
    out.append(date.data(), 4);
    return out;
}

std::string show_time(const time4& time, const console::console_config& config) {
    int h = read_digits(time.data(), 2);
    std::string_view suffix = "   ";
    if (config.clock_12h == 'a') {
        suffix = h > 11 ? " PM" : " AM";
        if (h == 0) h = 12;
        if (h > 12) h -= 12;
    }
    std::string out(2, ' ');
    write_digits(out.data(), 2, h, ' ');
    out += ':';
    out += time[2];
    out += time[3];
    out += suffix;
    return out;
}

std::string show_duration(const time4& time) {
    std::string out{time[0] == '0' ? ' ' : time[0], time[1], ':', time[2], time[3]};
    return out;
}

int minutes_of(const time4& time) {
    return read_digits(time.data(), 2) * 60 + read_digits(time.data() + 2, 2);
}

time4 time_of_minutes(int minutes) {
    time4 out;
    write_digits(out.data(), 2, minutes / 60, '0');
    write_digits(out.data() + 2, 2, minutes % 60, '0');
    return out;
}

}  // namespace cal
