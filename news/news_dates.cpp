#include "news/news_dates.h"

#include <cstdlib>
#include <string>

namespace news {

namespace {

enum field { year, month, day };

// The display order that date_order_us selects.
std::array<field, 3> field_order(char date_order_us) {
    if (date_order_us == 'e') return {day, month, year};
    if (date_order_us == 's') return {year, month, day};
    return {month, day, year};
}

void put_digits(char* dest, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        dest[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

int news_parse_date(const console::console_config& config, std::string_view text, int this_year,
                    date_text& out) {
    int values[3] = {};
    auto order = field_order(config.date_order_us);
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t sep_at = 3 * k + 2;
        if (sep_at < text.size() && text[sep_at] != config.date_separator)
            return date_result::bad_separator;
        std::string digits(text.substr(std::min(text.size(), 3 * k), 2));
        values[order[k]] = std::atoi(digits.c_str());
    }
    if (values[month] < 1 || values[month] > 12) return date_result::bad_month;
    if (values[day] < 1 || values[day] > 31) return date_result::bad_day;
    if (values[year] < 0) return date_result::bad_year;
    const int y = platform::year_of_two_digits(values[year], this_year);
    out = date_of(y, values[month], values[day]);
    return date_result::ok;
}

void news_show_date(const console::console_config& config, char* dest, const date_text& date) {
    auto order = field_order(config.date_order_us);
    int at = 0;
    for (int k = 0; k < 3; ++k) {
        const char* from = order[k] == year ? &date[0] : order[k] == month ? &date[4] : &date[6];
        int width = order[k] == year ? 4 : 2;
        for (int i = 0; i < width; ++i) dest[at++] = from[i];
        if (k < 2) dest[at++] = config.date_separator;
    }
}

void news_show_time(console::console& con, char* dest) {
    platform::dos_time t = con.clock().time();
    int hour = t.hour;
    const char* suffix = "  ";
    if (con.config.clock_12h == 'a') {
        suffix = hour >= 12 ? "pm" : "am";
        if (hour > 12) hour -= 12;
        if (hour == 0) hour = 12;
    }
    put_digits(dest, hour, 2);
    dest[2] = ':';
    put_digits(dest + 3, t.minute, 2);
    dest[5] = ' ';
    dest[6] = suffix[0];
    dest[7] = suffix[1];
}

date_text date_of(int y, int m, int d) {
    date_text out;
    put_digits(&out[0], y, 4);
    put_digits(&out[4], m, 2);
    put_digits(&out[6], d, 2);
    return out;
}

int year_of(const date_text& date) {
    int year = 0;
    for (int i = 0; i < 4; ++i) year = year * 10 + (date[static_cast<std::size_t>(i)] - '0');
    return year;
}

date_text today_of(const platform::dos_clock& clock) {
    platform::dos_date d = clock.date();
    return date_of(d.year, d.month, d.day);
}

}  // namespace news
