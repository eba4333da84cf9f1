#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncalmas/form_check.h"
#include "calendar/vncalmas/master_form.h"
#include "calendar/vncalmas/program.h"

namespace vncalmas {
namespace {

using namespace cal::edit_bit;

constexpr std::uint16_t display_request = f1 | f4 | f6 | pgup | pgdn;
constexpr std::uint16_t update_request = display_request | esc | class1;

// The same day a year away, give or take the leap day: the first date past 365 days on whose
// year differs from the shown one. The years stay within DOS's, as VNCAL's dates do.
bool step_year(cal::date8& date, int direction) {
    const int year = cal::year_of(date);
    if (year + direction < platform::dos_first_year || year + direction > platform::dos_last_year)
        return false;
    std::int32_t n = cal::day_number(date) + 365 * direction;
    while (cal::year_of(cal::date_of_day(n)) == year) n += direction;
    date = cal::date_of_day(n);
    return true;
}

// Shows the year's form until a key leaves it; returns that result, or sets fatal.
std::uint16_t edit_year(program& p, int& fatal) {
    for (;;) {
        draw_mode(p);
        int row = 0, col = 0;
        std::uint16_t result =
            cal::edit_screen(p.ed, p.update_mode ? update_request : display_request, row, col);
        if (!(result & f4) && (result & class1)) {
            check_outcome checked = form_check(p, result);
            if (checked.fatal != 0) {
                fatal = checked.fatal;
                return f4;
            }
            result = checked.result;
        }
        if (result & f1) p.update_mode = !p.update_mode;
        if (result & (f4 | f6 | pgup | pgdn)) return result;
    }
}

int end_fatal(std::ostream& out, int code) {
    cal::fatal_if(out, code);
    return cal::fatal_status;
}

}  // namespace

program::program(console::session& s, std::ostream& out)
    : con(s.con), files(s.files, out), ed(s.con) {}

int run_vncalmas(console::session& s, const std::string& cal_dir, std::ostream& out,
                 cal::retry_policy retry) {
    program p(s, out);
    p.cal_dir = cal_dir;
    p.form_date = cal::today(p.con.clock());
    p.con.scr_init(0x07);
    retry.notice = [&p, also = retry.notice](const std::string& path) {
        cal::put_field(p.ed, p.fields.message, "Waiting: " + path + " is in use elsewhere");
        if (also) also(path);
    };
    // The terminal shows the notice only when the screen is brought up to date, as a key check
    // does; the check also ends a wait whose terminal has gone away.
    retry.between_tries = [&p, also = retry.between_tries] {
        p.con.kbd_ready();
        if (also) also();
    };
    p.files.master_retry = retry;

    for (;;) {
        if (int rc = cal::master_load_or_create(p.files, p.cal_dir, p.form_date, p.form_record))
            return end_fatal(out, rc);
        cal::master_open_retrying(p.files, p.cal_dir, p.form_date, 2);
        if (int rc = cal::master_read(p.files, p.form_record)) return end_fatal(out, rc);
        draw_form(p);

        int fatal = 0;
        std::uint16_t result = edit_year(p, fatal);
        if (fatal != 0) return end_fatal(out, fatal);
        if (int rc = cal::master_close(p.files)) return end_fatal(out, rc);

        if (result & (f4 | f6)) break;
        if (!step_year(p.form_date, result & pgup ? -1 : 1)) p.con.beep();
    }
    p.con.scr_scroll_up(console::whole_screen, 0, 0x07);
    return status_ok;
}

}  // namespace vncalmas
