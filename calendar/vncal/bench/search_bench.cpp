// The first-free-time search at scale: 19 attendees, each with a schedule file on 250
// consecutive work days (busy all day) and 400 other files in the directory; the first common
// free time is on the 251st work day. Target: under 100 ms on a local disk.
#include <benchmark/benchmark.h>

#include <sstream>

#include "calendar/lib/day_numbers.h"
#include "calendar/lib/work_periods.h"
#include "calendar/vncal/meeting_state.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"

namespace {

constexpr int attendees = 19;
constexpr int busy_days = 250;
constexpr int other_files = 400;

// Only record 0 is filled in; its state is 'U' for a busy day and blank for an idle one.
std::string file_bytes(char day_line_state) {
    std::string bytes;
    for (int k = 0; k < 21; ++k) {
        cal::schedule_record rec;
        if (k == 0) {
            rec.line_state = day_line_state;
            rec.line_kind = 'I';
            rec.line_text = cal::fixed_text<52>("Busy all day");
        }
        auto b = cal::encode_schedule(rec);
        bytes.append(b.begin(), b.end());
    }
    return bytes;
}

struct calendar_tree {
    platform::testing::temp_tree tree;
    cal::master_record master{};
    std::vector<std::string> names;
    cal::date8 first_day = cal::to_date8("19880104");
    cal::date8 free_day{};

    calendar_tree() {
        cal::set_master_defaults(master);
        auto mb = cal::encode_master(master);
        tree.write_file("drive_C/calendar/YEAR1988.MAS", std::string(mb.begin(), mb.end()));
        const std::string busy = file_bytes('U');
        const std::string idle = file_bytes(' ');
        for (int a = 0; a < attendees; ++a) {
            std::string name = "USER" + std::to_string(a);
            names.push_back(name);
            const std::string dir = "drive_C/calendar/" + name + "/";
            cal::date8 d = first_day;
            for (int n = 0; n < busy_days; ++n) {
                tree.write_file(dir + std::string(d.data(), 8) + ".ACT", busy);
                // Moves on at least one day, then past days that are not worked: Friday 19880108
                // leads to Monday 19880111. At five work days a week, 250 files span 50 weeks, so
                // d ends on 19881219, still in the year whose master file was written.
                do d = cal::date_add_days(1, d); while (!cal::is_workday(d, master));
            }
            free_day = d;
            // These 400 consecutive days run to 19870204, well before first_day, so no idle file
            // overwrites a busy one.
            cal::date8 other = cal::to_date8("19860101");
            for (int n = 0; n < other_files; ++n) {
                tree.write_file(dir + std::string(other.data(), 8) + ".ACT", idle);
                other = cal::date_add_days(1, other);
            }
        }
    }
};

void BM_FirstFreeTimeOf19(benchmark::State& state) {
    // Static, so the 19 * 650 = 12350 schedule files are written once even when the library calls
    // this function repeatedly.
    static calendar_tree cal_tree;
    // The fixed clock, 1988-01-05 10:00 UTC, keeps runs independent of the current date.
    console::testing::headless_session s(cal_tree.tree.config(), 3, console::console_config{},
                                         [] { return std::chrono::system_clock::from_time_t(568375200); });
    std::ostringstream out;
    vncal::start_info start{"C:\\calendar", "\\USER0", cal_tree.master};
    vncal::program p(s.machine(), start, out);
    for (auto _ : state) {
        // The search moves the meeting's date and start, so each pass needs a new state set back
        // to the first day.
        vncal::meeting_state m(p);
        m.m_master = cal_tree.master;
        m.m_date = cal_tree.first_day;
        m.m_start = cal::to_time4("0830");
        m.m_length = cal::to_time4("0100");
        // Needs the start and the master set above: 0830 falls in period 1 of the default slots.
        m.m_first = cal::period_of_time(m.m_start, m.m_master);
        vncal::meeting_end(m);
        vncal::build_user_list(m);
        std::string message;
        int rc = vncal::find_first_free(m, cal_tree.names, message);
        // A search that ended anywhere else would have done a different amount of work, so its
        // time must not be reported.
        if (rc != 0 || m.m_date != cal_tree.free_day || m.m_start != cal::to_time4("0830"))
            state.SkipWithError("the search did not stop at 8:30 on the 251st work day");
        benchmark::DoNotOptimize(m.m_date);
    }
}
BENCHMARK(BM_FirstFreeTimeOf19)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
