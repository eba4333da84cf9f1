// vncal: the group calendar.
#include <iostream>
#include <sstream>

#include "calendar/vncal/program.h"
#include "cli/standard_options.h"
#include "cli/startup_hints.h"
#include "console/session.h"
#include "platform/screen/display.h"

namespace {

constexpr cli::program_info vncal_info{
    "vncal", "[d]", "The group calendar: day schedules, meetings of up to nineteen, printed schedules.",
    "d is the drive whose CALENDAR directory holds the calendar (default: the current drive).\n"
    "Environment: VN_DRIVE_A .. VN_DRIVE_Z, VN_CLOCK, VN_LPT1, VELNA_SOCKET, NO_COLOR, ESCDELAY.\n",
    1, true};

// What the host had where a start-up failed: the program's own text cannot say it.
void host_hint(const std::string& said, const vncal::start_info& start) {
    if (said.rfind("VELNA Software is Not Loaded", 0) == 0)
        std::cerr << "vncal: no velnad answers at " << cli::velna_socket_hint() << "\n";
    else if (said.rfind("Could not locate directory", 0) == 0 && !start.cal_dir.empty())
        std::cerr << "vncal: looked for " << start.cal_dir << "; " << cli::drive_hint(start.cal_dir[0]) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::standard_options(argc, argv, vncal_info)) return *status;
    std::vector<std::string> args(argv + 1, argv + argc);
    vncal::start_info start;
    {
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        network::net_state net{platform::velna_link(), network::unbound_vector};
        std::ostringstream said;
        int status = vncal::check_start(args, *dos, net, said, start);
        std::cout << said.str() << std::flush;
        if (status) {
            host_hint(said.str(), start);
            return status;
        }
    }
    // What the run has to say is written once the terminal is given back.
    std::ostringstream out;
    int status = 1;
    {
        auto session = console::open_terminal_session();
        if (!session) return 1;
        try {
            status = vncal::run_vncal(*session, start, out);
        } catch (const platform::input_closed&) {
            status = 1;
        }
    }
    std::cout << out.str() << std::flush;
    return status;
}
