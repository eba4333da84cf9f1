// DOS date and time: the host clock plus a per-node offset (VN_CLOCK).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// DOS dates run from 1980 to 2107 (seven bits of years since 1980).
inline constexpr int dos_first_year = 1980;
inline constexpr int dos_last_year = 2107;

// The year that two year digits (0 to 99) stand for: of the years from 1980 to 2107 that end in
// them, the one nearest this_year, the later one on a tie. At 2027 "99" is 1999 and "79" 2079.
// Every program reads a two-digit year through this one rule.
int year_of_two_digits(int two_digits, int this_year);

struct dos_date {
    int year = 1980;    // 1980..2107
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int weekday = 0;    // 0 Sunday (read only)
};

struct dos_time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

enum class clock_set_result { ok, invalid, refused };

class dos_clock {
public:
    using host_now = std::function<std::chrono::system_clock::time_point()>;

    // setting: "" (offset 0, setting refused), "system" (the host clock itself), or the path of
    // the file holding this node's offset in seconds.
    explicit dos_clock(std::string setting, host_now now = {});
    static dos_clock from_env();

    // The furthest a node's clock may stand from the host's: beyond it the arithmetic of dates
    // would overflow, so such an offset is refused rather than used.
    static constexpr long long max_offset_seconds = 200LL * 366 * 24 * 3600;
    // Whether the offset file holds a usable offset (a missing file is offset 0); error says
    // what is wrong with it.
    bool check(std::string& error) const;

    dos_date date() const;
    dos_time time() const;
    // The same instant, read once, for callers that need both halves to agree.
    void now(dos_date& d, dos_time& t) const;
    // This node's clock as a point in time, for measuring how long ago something was by it.
    std::chrono::system_clock::time_point instant() const { return dos_now(); }
    clock_set_result set_date(int year, int month, int day);
    clock_set_result set_time(int hour, int minute, int second, int hundredths);

private:
    std::chrono::system_clock::time_point dos_now() const;
    long long read_offset() const;
    clock_set_result set_to(std::chrono::system_clock::time_point target);

    std::string setting_;
    host_now now_;
};

}  // namespace platform
