#include "calendar/vncal/print.h"

#include <vector>

#include "calendar/lib/cal_errors.h"
#include "calendar/lib/date_parse.h"
#include "calendar/lib/date_show.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/workday_step.h"

namespace vncal {
namespace {

using namespace cal::edit_bit;

constexpr std::string_view line_end = "\r\n";  // the device is written as a text stream
constexpr std::uint16_t print_request = f1 | f4 | f6 | class1;

template <std::size_t N>
std::string_view text_of(const std::array<char, N>& a) {
    return std::string_view(a.data(), N);
}

}  // namespace

std::string day_page(const program& p, std::string_view user, const cal::date8& date,
                     const cal::master_record& master, const std::optional<day_records>& records) {
    const auto& config = p.con.config;
    std::string page = "Schedule for ";
    page += name_of(user);
    page += ' ';
    page += cal::show_date_long(date, config);
    page += line_end;
    page += line_end;
    page += "          Meeting";
    page += std::string(30, ' ');
    page += "Location       Scheduled By   On";
    page += line_end;
    const bool mine = same_user(user, p.me);
    const int lines = line_count(master);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        if (i > 0) {
            line += cal::show_time(master.slot_times[static_cast<std::size_t>(i - 1)], config);
            line += ' ';
        }
        const cal::schedule_record* rec =
            records ? &(*records)[static_cast<std::size_t>(i)] : nullptr;
        if (rec && rec->line_state == 'U') {
            if (rec->line_text[0] == '*' && !mine) {
                if (i == 0) line += "  All";
                line += " *time occupied ";
                line += std::string(i == 0 ? 44 : 45, ' ');
            } else {
                if (i == 0) line += "  All ";
                line += text_of(rec->line_text);
                line += ' ';
            }
            if (i > 0) {
                if (rec->line_kind == 'M') line += text_of(rec->stamp_user);
                line += cal::show_date(rec->stamp_date, config).substr(0, 5);
                line += ' ';
                line += cal::show_time(rec->stamp_time, config);
                line += ' ';
            }
        }
        page += line;
        page += line_end;
    }
    page += line_end;
    page += '\f';
    return page;
}

int print_day(program& p, std::string_view user, const cal::date8& date,
              const cal::master_record& master, const std::optional<day_records>& records) {
    auto& dos = p.files.files;
    int prn = dos.dos_open("PRN", 1);
    if (prn < 0) return cal::err_printer;
    const std::string page = day_page(p, user, date, master, records);
    // Line by line, each write checked: a printer that stops taking bytes ends the page.
    bool ok = true;
    std::size_t at = 0;
    while (ok && at < page.size()) {
        std::size_t end = page.find('\n', at);
        end = end == std::string::npos ? page.size() : end + 1;
        long n = dos.dos_write(prn, page.data() + at, end - at);
        ok = n == static_cast<long>(end - at);
        at = end;
    }
    if (dos.dos_close(prn) < 0) ok = false;
    return ok ? 0 : cal::err_printer;
}

std::uint16_t print_screen(program& p) {
    auto& f = p.screens.print;
    auto& ed = p.ed;
    const auto& config = p.con.config;
    cal::screen_reset(ed, f.message_line);
    cal::put_field(ed, f.label, "Print schedules for:");
    cal::put_field(ed, f.user, name_of(p.shown_user));
    cal::put_field(ed, f.from_label, "From:");
    cal::put_field(ed, f.from, cal::show_date(p.work_date, config));
    cal::put_field(ed, f.to_label, "To:");
    cal::put_field(ed, f.to, "");
    cal::put_field(ed, f.legend, "F1:Print Schedules  F6:Previous Screen  F4:Quit");
    int row = f.to.row, col = f.to.col;
    for (;;) {
        cal::set_edit_cursor(ed, row, col, 0);
        std::uint16_t result = cal::edit_screen(ed, print_request, row, col);
        if (result & (f4 | f6)) return result;
        cal::put_field(ed, f.row1, "");
        auto refuse = [&](const cal::field_desc& field, std::string_view text) {
            cal::put_field(ed, f.error, text);
            row = field.row;
            col = field.col;
        };

        std::string name;
        if (!user_name_valid(cal::field_text(ed, f.user), name)) {
            refuse(f.user, cal::cal_error_text(cal::err_invalid_user));
            continue;
        }
        const std::string user = "\\" + name;
        if (!same_user(user, p.shown_user) && !is_me(p, user) &&
            cal::user_dir_exists(p.files, p.cal_dir, name) != 0) {
            refuse(f.user, cal::cal_error_text(cal::err_invalid_user));
            continue;
        }
        p.shown_user = user;

        cal::date8 first{}, last{};
        const int this_year = p.con.clock().date().year;
        if (int rc = cal::parse_shown_date(cal::field_text_trimmed(ed, f.from), p.work_date,
                                           p.work_date, this_year, config, first)) {
            refuse(f.from, cal::cal_error_text(rc));
            continue;
        }
        if (int rc = cal::parse_shown_date(cal::field_text_trimmed(ed, f.to), p.work_date,
                                           p.work_date, this_year, config, last)) {
            refuse(f.to, cal::cal_error_text(rc));
            continue;
        }
        if (last < first) continue;  // nothing to print, nothing to say

        // One directory scan for the whole range: the days that have a file, in date order.
        const std::vector<cal::date8> days = schedule_days(p.files, p.cal_dir, user, first, last);
        if (!days.empty()) {
            std::string message;
            if (!years_have_masters(p, days.front(), days.back(), message)) {
                refuse(f.from, message);
                continue;
            }
        }

        cal::put_field(ed, f.error, "Please Wait");
        cal::master_record master = p.master;
        int master_year = cal::year_of(p.work_date);
        bool skipped = false;
        int printer = 0;
        for (const auto& day : days) {
            // The slot labels of a day are those of its own year.
            if (cal::year_of(day) != master_year) {
                if (load_year(p, day, master) != 0) return fail(p, cal::err_io);
                master_year = cal::year_of(day);
            }
            std::optional<day_records> records;
            int rc = read_day(p, user, day, records);
            if (rc == cal::err_file_in_use) {
                skipped = true;  // another node holds the day: the print goes on
                continue;
            }
            if (rc != 0) return fail(p, rc);
            if (!records) continue;  // gone since the scan
            printer = print_day(p, user, day, master, records);
            if (printer != 0) break;
        }
        cal::clear_field(ed, f.error);
        if (printer != 0) cal::put_field(ed, f.error, cal::cal_error_text(cal::err_printer));
        else if (skipped) cal::put_field(ed, f.error, cal::cal_error_text(cal::err_file_in_use));
    }
}

}  // namespace vncal
