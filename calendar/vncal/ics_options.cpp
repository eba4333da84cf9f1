/*
 * Turns the words after --ics into one ics_options, or into one line of error text.
 * parse_ics_options splits each word into name and value and refuses unknown and repeated names,
 * then take_option checks the value and stores it. Everything is gathered in a local ics_options,
 * so the caller's out changes only when the whole command line has passed.
 */
#include "calendar/vncal/ics_options.h"

#include <set>
#include <string_view>

#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/ics_writer.h"

namespace vncal {
namespace {

bool read_date(std::string_view text, cal::date8& out) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const cal::date8 date = cal::to_date8(text);
    if (!cal::is_date(date) || cal::to_date8(ics_last_day) < date) return false;
    out = date;
    return true;
}

// One option and its value into opt; false with error set.
bool take_option(const std::string& name, const std::string& value, ics_options& opt,
                 std::string& error) {
    // The caller has already refused other names, so the last branch sees only --from and --to.
    if (name == "--user") {
        opt.user = value;
    } else if (name == "--tz") {
        if (!ics_zone_known(value)) {
            error = "unknown time zone " + value;
            return false;
        }
        opt.tz = value;
    } else if (!read_date(value, name == "--from" ? opt.from : opt.to)) {
        error = name + " wants a date as yyyymmdd, up to " + std::string(ics_last_day) + ": " + value;
        return false;
    }
    return true;
}

}  // namespace

bool parse_ics_options(const std::vector<std::string>& words, ics_options& out, std::string& error) {
    ics_options opt;
    std::set<std::string> seen;
    bool have_drive = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word without two leading dashes is the drive, even an empty one or -x; have_drive
        // therefore counts it, not opt.drive.
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            if (have_drive) {
                error = "one drive at most: " + word;
                return false;
            }
            have_drive = true;
            opt.drive = word;
            continue;
        }
        const auto eq = word.find('=');
        // Without '=' eq is npos, and substr takes the whole word.
        const std::string name = word.substr(0, eq);
        if (name != "--user" && name != "--from" && name != "--to" && name != "--tz") {
            error = "unknown option " + word;
            return false;
        }
        if (!seen.insert(name).second) {
            error = name + " given twice";
            return false;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = word.substr(eq + 1);
        } else if (i + 1 < words.size()) {
            // The next word is used up as the value, whatever it looks like.
            value = words[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        if (!take_option(name, value, opt, error)) return false;
    }
    // Checked last, since --to may come before --from; equal dates pass as a range of one day.
    if (opt.to < opt.from) {
        error = "--to is earlier than --from";
        return false;
    }
    out = std::move(opt);
    return true;
}

}  // namespace vncal
