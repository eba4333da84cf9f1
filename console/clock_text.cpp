// The date and time texts of the header clock.
#include <string>

#include "console/console.h"

namespace console {

namespace {

constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Two digits with a leading zero, cut to the low-order digits as the PC did.
std::string two_digits(int value) {
    char buf[8];
    if (value < 10) {
        buf[0] = '0';
        int_to_text(buf + 1, static_cast<std::int16_t>(value), 4);
    } else {
        int_to_text(buf, static_cast<std::int16_t>(value), 4);
    }
    return buf;
}

std::string number(int value, int size) {
    char buf[8];
    int_to_text(buf, static_cast<std::int16_t>(value), size);
    return buf;
}

}  // namespace

std::string console::date_text(int style) const {
    platform::dos_date d = clock_.date();
    // The last two digits of the year: 2027 reads 27.
    if (style == 3)
        return two_digits(d.month) + "-" + two_digits(d.day) + "-" + two_digits(d.year % 100);
    std::string month = std::string(month_names[(d.month - 1) % 12]) + " ";
    std::string day = number(d.day, 4) + (config.date_order_us == 'a' ? ", " : " ");
    std::string year = number(d.year, 6);
    return config.date_order_us == 'a' ? month + day + year : day + month + year;
}

std::string console::time_text() const {
    platform::dos_time t = clock_.time();
    int hour = t.hour;
    std::string suffix = "   ";  // the text is 11 characters on either clock
    if (config.clock_12h == 'a') {
        suffix = hour >= 12 ? " PM" : " AM";
        if (hour > 12) hour -= 12;
        if (hour == 0) hour = 12;
    }
    return two_digits(hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second) + suffix;
}

}  // namespace console
