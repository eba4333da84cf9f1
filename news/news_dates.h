// Date texts (yyyymmdd) entered, shown and read from the DOS clock, and the time of day shown.
#pragma once
#include <string_view>

#include "console/console.h"
#include "news/program.h"

namespace news {

namespace date_result {
inline constexpr int ok = 0;
inline constexpr int bad_month = 1;
inline constexpr int bad_day = 2;
inline constexpr int bad_separator = 4;
inline constexpr int bad_year = 8;  // a negative year
}  // namespace date_result

// The fields in display order, two characters each, with the separator after them. The two
// year digits name the year nearest this_year (platform::year_of_two_digits).
int news_parse_date(const console::console_config& config, std::string_view text, int this_year,
                    date_text& out);
// 10 characters, no NUL.
void news_show_date(const console::console_config& config, char* dest, const date_text& date);
// 8 characters of the current DOS time, no NUL.
void news_show_time(console::console& con, char* dest);

date_text date_of(int year, int month, int day);
int year_of(const date_text& date);
date_text today_of(const platform::dos_clock& clock);

}  // namespace news
