// The main menu, its dispatch to the three functions, and the purge of old schedule files at
// the end of the run.
#include "calendar/lib/cal_errors.h"
#include "calendar/lib/day_numbers.h"
#include "calendar/vncal/day_view.h"
#include "calendar/vncal/meeting.h"
#include "calendar/vncal/print.h"
#include "calendar/vncal/program.h"

namespace vncal {
namespace {

using namespace cal::edit_bit;

constexpr std::uint16_t menu_request = f2 | f3 | f4 | f5 | f6;

std::uint16_t menu_key(program& p) {
    auto& f = p.screens.menu;
    cal::screen_reset(p.ed, f.message_line);
    cal::put_field(p.ed, f.title, "VELNA COMMUNICATIONS CALENDAR UTILITY");
    cal::put_field(p.ed, f.notice, "VELNA group calendar: schedules, meetings and printouts");
    cal::put_field(p.ed, f.prompt, "To select a function press the corresponding function key.");
    cal::put_field(p.ed, f.legend,
                   "F2:Schedule Meeting  F3:Individual Schedule  F5:Prt Individual Schedule F4:Quit");
    if (!p.notice.empty()) {
        cal::field_desc notice_line = f.message_line;  // a copy: the reset's colour stays
        cal::put_field(p.ed, notice_line, p.notice);
        p.notice.clear();
    }
    cal::set_edit_cursor(p.ed, 10, 70, 0);
    int row = 0, col = 0;
    return cal::edit_screen(p.ed, menu_request, row, col);
}

bool eight_digits(std::string_view name) {
    if (name.size() < 8) return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

int purge_old_schedules(program& p) {
    const cal::date8 today = cal::today(p.con.clock());
    cal::date8 cutoff =
        cal::date_of_day(cal::day_number(today) - p.master.retention_days);
    // A negative retention would put the cutoff in the future: nothing of today or later goes.
    if (cutoff > today) cutoff = today;
    const std::string dir = p.cal_dir + p.me + "\\";
    std::string name;
    for (int found = cal::find_first(p.files, dir + "*.ACT", 1, name); found;
         found = cal::find_next(p.files, name)) {
        // Only the calendar's own names: eight digits and .ACT.
        if (name.size() != 12 || !eight_digits(name) || name.compare(8, 4, ".ACT") != 0) continue;
        if (cal::compare_folded(name.data(), cutoff.data(), 8) >= 0) continue;
        int rc = p.files.files.dos_delete(dir + name);
        if (rc == -platform::dos_error::sharing_violation) continue;  // another node has it open
        if (rc < 0) return cal::err_io;
    }
    return 0;
}

int run_program(program& p) {
    p.con.scr_init(0x07);
    for (;;) {
        std::uint16_t result = menu_key(p);
        if (result & f2) result = meeting_scheduling_new(p);
        else if (result & f3) result = day_view(p);
        else if (result & f5) result = print_screen(p);
        else if (result & f6) break;  // F6 on the menu itself ends the run
        if (p.fatal != 0) break;
        if (result & f4) break;
    }
    if (p.fatal == 0) p.fatal = purge_old_schedules(p);
    if (p.fatal != 0) {
        cal::fatal_if(p.files.out, p.fatal);
        return cal::fatal_status;
    }
    p.con.scr_scroll_up(console::whole_screen, 0, 0x07);
    return status_ok;
}

int run_vncal(console::session& s, const start_info& start, std::ostream& out) {
    program p(s, start, out);
    return run_program(p);
}

}  // namespace vncal
