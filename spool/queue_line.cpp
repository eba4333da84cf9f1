/*
 * Builds the text of one queue row and the file names used on screen and in requests. A row is the
 * name padded to its column, then either the bare description or path, or 27 columns of details
 * with that text behind them. A non-spooled entry takes both name and text from its path and
 * leaves the date, retention and owner columns blank.
 */
#include "spool/queue_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace spool {

namespace {

constexpr std::array<const char*, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t full_text_room = 40;  // columns 40 to 79
constexpr int retention_shown_max = 99;

const char* month_name(int month) {
    // Three blanks for a month outside 1 to 12 keep the column width.
    return month >= 1 && month <= 12 ? month_names[month - 1] : "   ";
}

std::string two_digits(int value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", value % 100);
    return buf;
}

std::string path_part(const std::string& path) {
    // Cuts after the last backslash or colon: both "C:\DOCS\A.TXT" and "C:A.TXT" give "A.TXT".
    auto at = path.find_last_of("\\:");
    std::string part = at == std::string::npos ? path : path.substr(at + 1);
    return part.substr(0, file_column_width);
}

std::string description_of(const queue_entry& e) {
    // A description that fills all 64 bytes has no zero, and is then taken whole.
    auto end = std::find(e.description.begin(), e.description.end(), std::uint8_t{0});
    return std::string(e.description.begin(), end);
}

// Columns 21 to 25: the queue position and the LPT digit.
std::string queued_at(int position, int lpt) {
    // Position 7 on LPT1 gives " 07/1": two digits at least, in three columns.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3.2d/%c", position, static_cast<char>('0' + lpt % 10));
    return buf;
}

}  // namespace

std::string job_display_name(const queue_entry& e) {
    return e.non_spooled ? path_part(e.path) : fcb_to_text(e.file.name);
}

std::string job_request_name(const queue_entry& e) {
    return e.non_spooled ? path_part(e.path) : std::string(e.file.name.begin(), e.file.name.end());
}

queue_line format_queue_line(const queue_entry& e, int position, bool full_view) {
    queue_line line;
    line.file = job_display_name(e);
    line.file.resize(file_column_width, ' ');
    std::string text = e.non_spooled ? e.path : description_of(e);
    if (!full_view) {
        line.rest = text;
        return line;
    }
    std::string rest(27, ' ');  // columns 13 to 39
    // Takes screen columns; replacing as many characters as t has keeps rest at 27.
    auto put = [&rest](int col, const std::string& t) {
        rest.replace(static_cast<std::size_t>(col - 13), t.size(), t);
    };
    if (e.non_spooled) {
        put(21, queued_at(position, e.non_spooled_lpt));
    } else {
        const auto& f = e.file;
        put(13, two_digits(f.created_day));
        put(16, month_name(f.created_month));
        // A job not yet printed shows its queue position where a printed one shows the date.
        if (f.printed_day == 0) {
            put(21, queued_at(position, e.lpt));
        } else {
            put(21, two_digits(f.printed_day));
            put(24, month_name(f.printed_month));
        }
        // Without the cap, two_digits would show 100 days as 00.
        put(28, two_digits(std::min<int>(f.retention, retention_shown_max)));
        std::string owner(f.owner.begin(), f.owner.end());
        std::replace(owner.begin(), owner.end(), '\0', ' ');
        put(31, owner);
    }
    if (text.size() > full_text_room) {
        // Text of 40 characters fits; 41 are cut to 39, leaving column 79 free for the "+" mark.
        text.resize(full_text_room - 1);
        line.more = true;
    }
    line.rest = rest + text;
    return line;
}

}  // namespace spool
