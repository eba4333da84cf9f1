/*
 * Builds one fixed-column text line from a spool file entry, in a layout with the owner or one
 * without. Days and retention are made two places wide and months three, with blanks for a missing
 * print date, so lines stay aligned whatever the values.
 */
#include "spool/spool_file_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace spool {

namespace {

constexpr std::array<const char*, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int retention_shown_max = 99;

// A month outside 1 to 12 names none: blanks, as for a file never printed.
const char* month_name(int month) { return month >= 1 && month <= 12 ? month_names[month - 1] : "   "; }

// "%2d" with a blank in front turned to "0".
std::string two_places(int value) {
    // A value of 7 prints as " 7" and becomes "07"; 12 is left alone.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2d", value);
    if (buf[0] == ' ') buf[0] = '0';
    return buf;
}

}  // namespace

std::string spool_file_line(const spool_file_entry& e, bool all_users) {
    std::string printed_day = "  ";
    // Day 0 means no print date, and the two blanks keep the column.
    if (e.printed_day != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%2.2d", e.printed_day);
        printed_day = buf;
    }
    const char* printed_month = e.printed_month == 0 ? "   " : month_name(e.printed_month);
    std::string created = two_places(e.created_day);
    // Retention is capped at 99 because a third digit would push the owner to the right.
    std::string retention = two_places(std::min<int>(e.retention, retention_shown_max));
    const char* created_month = month_name(e.created_month);
    std::string line = fcb_to_text(e.name);
    char buf[96];
    if (all_users) {
        std::string owner(e.owner.begin(), e.owner.end());
        // An owner filling its whole array has no terminator; find() then gives npos and the
        // minimum keeps the full length.
        owner.resize(std::min(owner.find('\0'), owner.size()));
        owner.resize(e.owner.size(), ' ');  // the line keeps its 39 columns
        std::snprintf(buf, sizeof buf, " %s %s  %s %s %s %8.8s", created.c_str(), created_month,
                      printed_day.c_str(), printed_month, retention.c_str(), owner.c_str());
    } else {
        std::snprintf(buf, sizeof buf, "  %s %s   %s %s     %s", created.c_str(), created_month,
                      printed_day.c_str(), printed_month, retention.c_str());
    }
    return line + buf;
}

}  // namespace spool
