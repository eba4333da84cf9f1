// The calendar's files: the directory search, the year's master file and a user's schedule
// files, over the DOS handle layer. One cal_files per program holds its current master and
// schedule handles and its search block.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/lib/cal_records.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos.h"

namespace cal {

// How an open of a master file that another node holds is retried: without limit (or until the
// cal_files' master_give_up), pausing between tries, and telling the user once the wait has
// lasted notice_after.
struct retry_policy {
    std::chrono::milliseconds pause{200};
    std::chrono::milliseconds notice_after{3000};
    // Called once per wait, with the path of the file, when notice_after has passed.
    std::function<void(const std::string& path)> notice;
    // Called before each pause: a program with a screen shows it and notices a hang-up there.
    std::function<void()> between_tries;
};

// Where a wait ends. A master file is waited for until it opens; another user's day that a
// meeting reads, books or clears only a little, as DOS retries a sharing violation a few times
// before it reports one: a day that another node keeps open for longer is not available.
struct retry_limit {
    std::optional<int> retries;  // tries after the first; none: no limit
    std::optional<std::chrono::milliseconds> give_up;
    bool sharing_only = false;  // only a sharing violation is worth another try
};

inline retry_policy pausing(std::chrono::milliseconds pause) {
    retry_policy policy;
    policy.pause = pause;
    return policy;
}
inline retry_limit sharing_retries(int retries) {
    retry_limit limit;
    limit.retries = retries;
    limit.sharing_only = true;
    return limit;
}

struct cal_files {
    explicit cal_files(console::dos_files& files_in, std::ostream& out_in = std::cout)
        : files(files_in), out(out_in) {}
    ~cal_files();
    cal_files(const cal_files&) = delete;
    cal_files& operator=(const cal_files&) = delete;

    console::dos_files& files;
    std::ostream& out;  // standard output, for the messages written before an end
    int master_handle = 0;
    int schedule_handle = 0;
    platform::find_state search;
    std::uint8_t search_kind = 0;
    retry_policy master_retry;
    // A run that nobody watches stops waiting for a master file after this long.
    std::optional<std::chrono::milliseconds> master_give_up;
    // A day of a meeting's attendee: ten more tries 20 ms apart, so that a node booking a
    // meeting of many attendees is waited for, and one that shows the day on its screen is not.
    retry_policy schedule_retry = pausing(std::chrono::milliseconds(20));
    retry_limit schedule_limit = sharing_retries(10);
};

// Directory search. kind 10h accepts directories (any of the attributes 16h), kind 1 or 3 plain
// files as well. The result is 0 when nothing is found, else the found entry's attributes masked
// with 16h, or 1 for a plain file.
int find_first(cal_files& cf, std::string_view path, std::uint8_t kind, std::string& name_out);
int find_next(cal_files& cf, std::string& name_out);

// Master files: dir is the calendar directory, date any date of the year.
std::string master_path(std::string_view dir, const date8& date);
bool master_exists(cal_files& cf, std::string_view dir, const date8& date);
// dos_open of path, tried again under policy while it is refused, up to limit: the handle, or
// the negated DOS error of the last try.
int open_retrying(cal_files& cf, std::string_view path, int mode, const retry_policy& policy,
                  const retry_limit& limit);

int master_open(cal_files& cf, std::string_view dir, const date8& date, int mode);
// master_open repeated under master_retry until it succeeds; false only when the policy
// gives up.
bool master_open_retrying(cal_files& cf, std::string_view dir, const date8& date, int mode);
int master_read(cal_files& cf, master_record& rec);
int master_write(cal_files& cf, const master_record& rec);
int master_close(cal_files& cf);
// A new year from the previous year's record, or the defaults, always without holidays.
int master_create(cal_files& cf, std::string_view dir, const date8& date, master_record& rec);
int master_load_or_create(cal_files& cf, std::string_view dir, const date8& date,
                          master_record& rec);
// master_load's result when the year has no master file: the message is written and the caller
// ends the program.
inline constexpr int master_missing = -1;
int master_load(cal_files& cf, std::string_view dir, const date8& date, master_record& rec);

// Schedule files: user is a user_ref, a backslash and the name.
std::string schedule_path(std::string_view dir, std::string_view user, const date8& date);
bool schedule_exists(cal_files& cf, std::string_view dir, const date8& date, std::string_view user);
int schedule_open(cal_files& cf, std::string_view path, int mode);
int schedule_open_or_create(cal_files& cf, std::string_view dir, const date8& date,
                            std::string_view user, int mode);
// Steps 1 to 3 of schedule_open_or_create: the day made, blank, when it has no file; 0 or 6.
int schedule_create_missing(cal_files& cf, std::string_view dir, const date8& date,
                            std::string_view user);
// schedule_open, tried again under schedule_retry and schedule_limit while another program
// holds the day: 0 or 7.
int schedule_open_waiting(cal_files& cf, std::string_view path, int mode);
int schedule_read(cal_files& cf, int n, schedule_record& rec);
int schedule_write(cal_files& cf, int n, const schedule_record& rec);
int schedule_close(cal_files& cf);
// Writes line n of the current schedule file with a new text and stamp; an unchanged line in use
// keeps its stamp and kind, a blank text clears the line and keeps the rest. 0 or 6; the callers
// end the program on 6.
int record_line(cal_files& cf, int n, const std::array<char, line_text_size>& text,
                std::string_view user, char kind, const date8& date, const time4& time);

int user_dir_exists(cal_files& cf, std::string_view dir, std::string_view name);

}  // namespace cal
