// vncalmas: sets up the calendar's yearly master files.
#include <iostream>
#include <sstream>

#include "calendar/vncalmas/program.h"
#include "cli/standard_options.h"
#include "cli/startup_hints.h"
#include "console/session.h"
#include "platform/screen/display.h"

namespace {

constexpr cli::program_info vncalmas_info{
    "vncalmas", "[d]",
    "Sets up the calendar's yearly master file: work days, working hours, slots, holidays, retention.",
    "d is the drive whose CALENDAR directory holds the calendar (default: the current drive).\n"
    "Environment: VN_DRIVE_A .. VN_DRIVE_Z, VN_CLOCK, NO_COLOR, ESCDELAY.\n", 1, true};

}  // namespace

int main(int argc, char** argv) {
    // A status here means the options have settled the run, so neither the directory check nor the
    // terminal session starts.
    if (auto status = cli::standard_options(argc, argv, vncalmas_info)) return *status;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string cal_dir;
    {
        // The services opened for the check live only in this block and are gone before the
        // session opens.
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        int status = vncalmas::check_start(args, *dos, std::cout, cal_dir);
        if (status == vncalmas::status_no_directory) {
            // Flushing first keeps check_start's message on stdout ahead of the hint on stderr.
            // cal_dir is already filled on this path, so its first character is the drive.
            std::cout.flush();
            std::cerr << "vncalmas: looked for " << cal_dir << "; " << cli::drive_hint(cal_dir[0]) << "\n";
        }
        if (status) return status;
    }
    // What the run has to say is written once the terminal is given back.
    std::ostringstream out;
    int status = 1;
    {
        auto session = console::open_terminal_session();
        if (!session) return 1;
        try {
            // If input closes in mid-run the status is 1, and whatever out has collected is still
            // printed below.
            status = vncalmas::run_vncalmas(*session, cal_dir, out);
        } catch (const platform::input_closed&) {
            status = 1;
        }
    }
    std::cout << out.str() << std::flush;
    return status;
}
