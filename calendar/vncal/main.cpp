// vncal: the group calendar.
#include <iostream>
#include <sstream>

#include "calendar/vncal/ics_export.h"
#include "calendar/vncal/program.h"
#include "cli/standard_options.h"
#include "cli/startup_hints.h"
#include "console/session.h"
#include "platform/screen/display.h"

namespace {

constexpr cli::program_info vncal_info{
    "vncal", "[d]\n--ics [--user NAME] [--from yyyymmdd] [--to yyyymmdd] [--tz ZONE] [d]",
    "The group calendar: day schedules, meetings of up to nineteen, printed schedules.",
    "  --ics              write the user's schedule as one iCalendar to standard output\n"
    "                     (NAME's with --user; the days from --from to --to; times in ZONE)\n"
    "d is the drive whose CALENDAR directory holds the calendar (default: the current drive).\n"
    "Environment: VN_DRIVE_A .. VN_DRIVE_Z, VN_CLOCK, VN_LPT1, VELNA_SOCKET, NO_COLOR, ESCDELAY.\n",
    1, true};

// What the host had where a start-up failed: the program's own text cannot say it.
void host_hint(const std::string& said, const std::string& cal_dir) {
    // The failure is recognised by how its text begins, so these prefixes have to stay equal to
    // the start-up messages. The second hint needs a first character of cal_dir, hence the test
    // for empty.
    if (said.rfind("VELNA Software is Not Loaded", 0) == 0)
        std::cerr << "vncal: no velnad answers at " << cli::velna_socket_hint() << "\n";
    else if (said.rfind("Could not locate directory", 0) == 0 && !cal_dir.empty())
        std::cerr << "vncal: looked for " << cal_dir << "; " << cli::drive_hint(cal_dir[0]) << "\n";
}

// vncal --ics: the calendar on standard output, everything else on standard error; no screen.
int export_calendar(const std::vector<std::string>& words) {
    // The words are parsed before the platform services are set up, so a mistyped option is
    // reported without them.
    vncal::ics_options opt;
    std::string error;
    if (!vncal::parse_ics_options(words, opt, error)) {
        std::cerr << "vncal: " << error << "\n";
        return cli::usage_error(vncal_info, std::cerr);
    }
    auto dos = platform::dos_services::from_env();
    if (!dos) return 1;
    network::net_state net{platform::velna_link(), network::unbound_vector};
    // Messages are collected instead of going straight to standard error, because host_hint has to
    // read them after the export; they are printed ahead of its hint.
    std::ostringstream said;
    std::string cal_dir;
    int status = vncal::export_ics(opt, *dos, net, std::cout, said, cal_dir);
    std::cerr << said.str() << std::flush;
    if (status) host_hint(said.str(), cal_dir);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A status returned here ends the run; without one main goes on to its own arguments.
    if (auto status = cli::standard_options(argc, argv, vncal_info, {"--ics"})) return *status;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the first word selects the export. The test is for a prefix, so --ics=x gets the
    // unknown option message instead of being taken for a start-up argument.
    if (!args.empty() && args[0].rfind("--ics", 0) == 0) {
        if (args[0] != "--ics") {
            std::cerr << "vncal: unknown option " << args[0] << "\n";
            return cli::usage_error(vncal_info, std::cerr);
        }
        return export_calendar({args.begin() + 1, args.end()});
    }
    vncal::start_info start;
    {
        // The block ends the start-up's dos and net before the terminal is opened; run_vncal works
        // from what check_start left in start.
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        network::net_state net{platform::velna_link(), network::unbound_vector};
        std::ostringstream said;
        int status = vncal::check_start(args, *dos, net, said, start);
        // Printed on success too, and before the terminal session takes the screen.
        std::cout << said.str() << std::flush;
        if (status) {
            host_hint(said.str(), start.cal_dir);
            return status;
        }
    }
    // What the run has to say is written once the terminal is given back.
    std::ostringstream out;
    int status = 1;
    {
        auto session = console::open_terminal_session();
        if (!session) return 1;
        // Caught inside the session's block, so the session still ends normally and the text
        // gathered in out is still printed after it.
        try {
            status = vncal::run_vncal(*session, start, out);
        } catch (const platform::input_closed&) {
            status = 1;
        }
    }
    std::cout << out.str() << std::flush;
    return status;
}
