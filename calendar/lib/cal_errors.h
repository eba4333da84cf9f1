// The calendar error codes that the calendar operations return, 0 meaning success.
#pragma once
#include <ostream>
#include <string>
#include <string_view>

namespace cal {

inline constexpr int err_ok = 0;
inline constexpr int err_too_many_arguments = 1;
inline constexpr int err_invalid_device = 2;
inline constexpr int err_no_calendar_dir = 3;
inline constexpr int err_no_device = 4;
inline constexpr int err_invalid_user = 5;
inline constexpr int err_io = 6;
inline constexpr int err_file_in_use = 7;
inline constexpr int err_invalid_date = 8;
inline constexpr int err_invalid_time = 9;
inline constexpr int err_not_workday = 10;
inline constexpr int err_printer = 11;
// parse_count reports a bad number with code 1.
inline constexpr int err_invalid_count = 1;

// The catalogue text of codes 0 to 11; an empty text for any other.
std::string_view cal_error_text(int code);

// The line written before a fatal end of the program.
std::string fatal_line(int code);

// Nothing for 0. For any other code writes the fatal line to out and returns true: the caller
// then ends the run with status 1, closing its files on the way out.
bool fatal_if(std::ostream& out, int code);

inline constexpr int fatal_status = 1;

}  // namespace cal
