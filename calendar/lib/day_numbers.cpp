#include "calendar/lib/day_numbers.h"

namespace cal {

std::int32_t day_number(const date8& date) {
    std::int32_t y = read_digits(date.data(), 4);
    std::int32_t m = read_digits(date.data() + 4, 2);
    std::int32_t d = read_digits(date.data() + 6, 2);
    // The year starts on 1 March, so February is its last month and takes the leap day.
    m -= 3;
    if (m < 0) {
        m += 12;
        y -= 1;
    }
    return 365 * y + y / 4 - y / 100 + y / 400 + (3061 * m + 50) / 100 + d - 1;
}

date8 date_of_day(std::int32_t n) {
    std::int32_t q400 = n / 146097;
    n -= q400 * 146097;
    std::int32_t q100 = n / 36524;
    if (q100 == 4) q100 = 3;
    n -= q100 * 36524;
    std::int32_t q4 = n / 1461;
    if (q4 == 25) q4 = 24;
    std::int32_t r = n - q4 * 1461;
    std::int32_t q1 = r / 365;
    if (q1 == 4) q1 = 3;
    r -= q1 * 365;
    std::int32_t m = (10 * r) / 305;
    std::int32_t d = r - (3061 * m + 50) / 100;
    if (d < 0) {
        m -= 1;
        d = r - (3061 * m + 50) / 100;
    }
    std::int32_t day = d + 1;
    std::int32_t month = m + 3;
    if (month > 12) {
        month -= 12;
        q1 += 1;
    }
    std::int32_t year = 400 * q400 + 100 * q100 + 4 * q4 + q1;
    date8 out;
    write_digits(out.data(), 4, static_cast<int>(year), '0');
    write_digits(out.data() + 4, 2, static_cast<int>(month), '0');
    write_digits(out.data() + 6, 2, static_cast<int>(day), '0');
    return out;
}

date8 date_add_days(std::int32_t n, const date8& date) { return date_of_day(day_number(date) + n); }

std::int32_t days_between(const date8& a, const date8& b) { return day_number(b) - day_number(a); }

bool is_date(const date8& date) {
    for (char c : date)
        if (c < '0' || c > '9') return false;
    const std::int32_t n = day_number(date);
    return n >= 0 && date_of_day(n) == date;
}

int weekday(const date8& date) {
    if (!is_date(date)) return -1;
    return static_cast<int>((day_number(date) + 3) % 7);
}

date8 today(const platform::dos_clock& clock) {
    platform::dos_date d = clock.date();
    date8 out;
    write_digits(out.data(), 4, d.year, '0');
    write_digits(out.data() + 4, 2, d.month, '0');
    write_digits(out.data() + 6, 2, d.day, '0');
    return out;
}

time4 now_hhmm(const platform::dos_clock& clock) {
    platform::dos_time t = clock.time();
    time4 out;
    write_digits(out.data(), 2, t.hour, '0');
    write_digits(out.data() + 2, 2, t.minute, '0');
    return out;
}

date8 with_year(const date8& date, int year) {
    date8 out = date;
    write_digits(out.data(), 4, year, '0');
    return out;
}

int year_of(const date8& date) { return read_digits(date.data(), 4); }

}  // namespace cal
