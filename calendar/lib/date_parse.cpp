#include "calendar/lib/date_parse.h"

#include <cctype>
#include <string>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/day_numbers.h"

namespace cal {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A typed text read up to its end or a NUL, as the C strings it stands for.
struct text_reader {
    std::string_view text;
    std::size_t pos = 0;

    char peek() const { return pos < text.size() ? text[pos] : '\0'; }
    bool at_end() const { return peek() == '\0'; }
    void skip_space() {
        while (is_space(peek())) ++pos;
    }
    // Blanks around it, an optional '-', at least one digit, at most 31 bits.
    bool number(long& value) {
        skip_space();
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++pos;
        }
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
        long v = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            v = v * 10 + (peek() - '0');
            if (v > 0x7FFFFFFFL) return false;
            ++pos;
        }
        skip_space();
        value = negative ? -v : v;
        return true;
    }
};

const char* field_order(char date_order_us) {
    if (date_order_us == 'a') return "mdy";
    if (date_order_us == 'e') return "dmy";
    if (date_order_us == 's') return "ymd";
    return "mdy";
}

}  // namespace

int parse_date(std::string_view text, int this_year, const console::console_config& config,
               date8& out) {
    const char* order = field_order(config.date_order_us);
    const bool ymd = order[0] == 'y';
    text_reader in{text};
    long year = 0, month = 0, day = 0;
    for (int f = 0; f < 3; ++f) {
        long v = 0;
        if (!in.number(v)) return err_invalid_date;
        switch (order[f]) {
            case 'm':
                if (v < 1 || v > 12) return err_invalid_date;
                month = v;
                break;
            case 'd':
                if (v < 1 || v > 31) return err_invalid_date;
                day = v;
                break;
            default:
                if (v < 0 || v > 9999) return err_invalid_date;
                if (!ymd && !in.at_end()) return err_invalid_date;
                year = v < 100 ? platform::year_of_two_digits(static_cast<int>(v), this_year) : v;
                if (year < platform::dos_first_year || year > platform::dos_last_year)
                    return err_invalid_date;
                break;
        }
        if (f < 2) {
            if (in.peek() != config.date_separator) return err_invalid_date;
            ++in.pos;
        }
    }
    date8 built;
    write_digits(built.data(), 4, static_cast<int>(year), '0');
    write_digits(built.data() + 4, 2, static_cast<int>(month), '0');
    write_digits(built.data() + 6, 2, static_cast<int>(day), '0');
    // 31 April or 29 February of a common year comes back as another month.
    date8 back = date_of_day(day_number(built));
    if (back[4] != built[4] || back[5] != built[5]) return err_invalid_date;
    out = built;
    return 0;
}

int parse_date_default_year(std::string_view text, const date8& year_from, int this_year,
                            const console::console_config& config, date8& out) {
    if (parse_date(text, this_year, config, out) == 0) return 0;
    std::string_view typed = text.substr(0, text.find('\0'));
    if (typed.size() > 30) return err_invalid_date;
    char punct = ' ';
    for (char c : typed)
        if (std::ispunct(static_cast<unsigned char>(c))) punct = c;
    std::string with_year(typed);
    with_year += punct;
    with_year.append(year_from.data(), 4);
    return parse_date(with_year, this_year, config, out);
}

int parse_shown_date(std::string_view text, const date8& shown, const date8& year_from,
                     int this_year, const console::console_config& config, date8& out) {
    if (shown != no_date && text == show_date(shown, config)) {
        out = shown;
        return 0;
    }
    return parse_date_default_year(text, year_from, this_year, config, out);
}

int parse_time(std::string_view text, const console::console_config& config, time4& out) {
    text_reader in{text};
    in.skip_space();
    long hour = 0, minute = 0;
    if (in.peek() != ':') {
        if (!in.number(hour)) return err_invalid_time;
    }
    if (hour < 0 || hour > 23) return err_invalid_time;
    if (in.peek() == ':') {
        ++in.pos;
        if (!in.number(minute) || minute < 0 || minute > 59) return err_invalid_time;
    }
    if (config.clock_12h == 'a') {
        char meridian = '\0';
        if (!in.at_end()) {
            meridian = fold_upper(in.peek());
            ++in.pos;
            if (in.peek() == 'M' || in.peek() == 'm') ++in.pos;
            in.skip_space();
        }
        if (!in.at_end()) return err_invalid_time;
        if (meridian != '\0') {
            if (hour < 1 || hour > 12) return err_invalid_time;
            if (meridian != 'A' && meridian != 'P') return err_invalid_time;
            if (hour == 12) hour = 0;
            if (meridian == 'P') hour += 12;
        }
    }
    write_digits(out.data(), 2, static_cast<int>(hour), '0');
    write_digits(out.data() + 2, 2, static_cast<int>(minute), '0');
    return 0;
}

int parse_count(std::string_view text, std::int16_t& out) {
    text_reader in{text};
    long v = 0;
    if (!in.number(v) || !in.at_end() || v < -32768 || v > 32767) return err_invalid_count;
    out = static_cast<std::int16_t>(v);
    return 0;
}

}  // namespace cal
