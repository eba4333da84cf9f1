#include "platform/dos/clock.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

using sys_clock = std::chrono::system_clock;

std::tm local_tm(sys_clock::time_point tp) {
    std::time_t t = sys_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

bool valid_date(int year, int month, int day) {
    if (year < dos_first_year || year > dos_last_year || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int limit = days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= limit;
}

}  // namespace

int year_of_two_digits(int two_digits, int this_year) {
    int best = 0;
    for (int century = 1900; century <= 2100; century += 100) {
        const int year = century + two_digits;
        if (year < dos_first_year || year > dos_last_year) continue;
        if (best == 0 || std::abs(year - this_year) <= std::abs(best - this_year)) best = year;
    }
    return best;
}

dos_clock::dos_clock(std::string setting, host_now now)
    : setting_(std::move(setting)), now_(now ? std::move(now) : host_now([] { return sys_clock::now(); })) {}

dos_clock dos_clock::from_env() {
    const char* v = std::getenv("VN_CLOCK");
    return dos_clock(v ? v : "");
}

namespace {

enum class offset_file { missing, unreadable, garbage, out_of_range, ok };

offset_file parse_offset(const std::string& path, long long& offset) {
    offset = 0;
    // Read on every look at the clock: one open and one read, a stat only when that fails.
    std::ifstream in(path);
    if (!in) {
        std::error_code ec;
        return std::filesystem::exists(path, ec) ? offset_file::unreadable : offset_file::missing;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t end = text.find_last_not_of(" \t\r\n");
    // Trailing white space goes first, or the newline set_to writes would count as unparsed text
    // below.
    text.resize(end == std::string::npos ? 0 : end + 1);
    if (text.empty()) return offset_file::garbage;
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used);
    } catch (const std::out_of_range&) {
        // Caught before std::exception, its base class, which would otherwise turn a number too
        // big for long long into garbage.
        return offset_file::out_of_range;
    } catch (const std::exception&) {
        return offset_file::garbage;
    }
    // stoll stops at the first character it cannot use: "3600x" gives 3600 with 4 of 5 characters
    // used, and is turned away here.
    if (used != text.size()) return offset_file::garbage;
    // The limit is 200 * 366 * 86400 = 6324480000 seconds, in either direction.
    if (v > dos_clock::max_offset_seconds || v < -dos_clock::max_offset_seconds) return offset_file::out_of_range;
    offset = v;
    return offset_file::ok;
}

}  // namespace

bool dos_clock::check(std::string& error) const {
    if (setting_.empty() || setting_ == "system") return true;
    long long offset = 0;
    switch (parse_offset(setting_, offset)) {
    case offset_file::missing:
    case offset_file::ok: return true;
    case offset_file::unreadable: error = setting_ + ": cannot be read as a clock file"; return false;
    case offset_file::garbage: error = setting_ + ": holds no offset in seconds"; return false;
    case offset_file::out_of_range:
        error = setting_ + ": offset beyond " + std::to_string(max_offset_seconds) + " seconds";
        return false;
    }
    return false;
}

// An offset that cannot be used counts as none; velnad refuses such a file at its start.
long long dos_clock::read_offset() const {
    if (setting_.empty() || setting_ == "system") return 0;
    long long offset = 0;
    return parse_offset(setting_, offset) == offset_file::ok ? offset : 0;
}

sys_clock::time_point dos_clock::dos_now() const {
    return now_() + std::chrono::seconds(read_offset());
}

void dos_clock::now(dos_date& d, dos_time& t) const {
    auto tp = dos_now();
    std::tm tm = local_tm(tp);
    d = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
    // The part of a second that std::tm cannot hold: 987 ms becomes 98 hundredths below.
    auto since_second = tp - sys_clock::from_time_t(sys_clock::to_time_t(tp));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
    if (ms < 0) ms = 0;
    t = {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms / 10 % 100)};
}

dos_date dos_clock::date() const {
    dos_date d;
    dos_time t;
    now(d, t);
    return d;
}

dos_time dos_clock::time() const {
    dos_date d;
    dos_time t;
    now(d, t);
    return t;
}

clock_set_result dos_clock::set_to(sys_clock::time_point target) {
    if (setting_.empty()) return clock_set_result::refused;
    if (setting_ == "system") {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(target.time_since_epoch());
        timeval tv{static_cast<time_t>(us.count() / 1000000),
                   static_cast<suseconds_t>(us.count() % 1000000)};
        return settimeofday(&tv, nullptr) == 0 ? clock_set_result::ok : clock_set_result::refused;
    }
    // The file holds whole seconds, so a target 90.7 s ahead of the host is stored as 90.
    auto offset = std::chrono::duration_cast<std::chrono::seconds>(target - now_()).count();
    // Written beside and renamed, so a reader never sees half an offset.
    std::string tmp = setting_ + ".new." + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        // The flush brings out a failed write, such as a full disk, while the old offset file is
        // still untouched.
        if (!(out << offset << '\n') || !out.flush()) {
            std::remove(tmp.c_str());
            return clock_set_result::refused;
        }
    }
    if (std::rename(tmp.c_str(), setting_.c_str()) != 0) {
        std::remove(tmp.c_str());
        return clock_set_result::refused;
    }
    return clock_set_result::ok;
}

clock_set_result dos_clock::set_date(int year, int month, int day) {
    if (!valid_date(year, month, day)) return clock_set_result::invalid;
    // Read once, so that the fields and the fraction of a second come from the same instant.
    auto current = dos_now();
    std::tm tm = local_tm(current);
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // Lets mktime work out daylight saving for the new date; the old date's flag could shift the
    // hour when moving from January to July.
    tm.tm_isdst = -1;
    // mktime works in whole seconds, so the fraction is carried across separately.
    auto sub = current - sys_clock::from_time_t(sys_clock::to_time_t(current));
    return set_to(sys_clock::from_time_t(std::mktime(&tm)) + sub);
}

clock_set_result dos_clock::set_time(int hour, int minute, int second, int hundredths) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredths < 0 || hundredths > 99)
        return clock_set_result::invalid;
    // The date fields stay as the DOS clock has them now; only the time of day is replaced.
    std::tm tm = local_tm(dos_now());
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return set_to(sys_clock::from_time_t(std::mktime(&tm)) +
                  std::chrono::milliseconds(hundredths * 10));
}

}  // namespace platform
