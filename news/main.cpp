// vnnews d: the news board on drive d's MAIL directory.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/standard_options.h"
#include "cli/startup_hints.h"
#include "console/session.h"
#include "network/net.h"
#include "news/program.h"
#include "news/start.h"
#include "platform/screen/display.h"

namespace {

constexpr cli::program_info vnnews_info{
    "vnnews", "d", "The news board: items with an expiration date, written, reviewed and copied.",
    "d is the drive whose MAIL directory holds the news items.\n"
    "Environment: VN_DRIVE_A .. VN_DRIVE_Z, VN_CLOCK, VELNA_SOCKET, NO_COLOR, ESCDELAY.\n",
    1, true};

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::standard_options(argc, argv, vnnews_info)) return *status;
    std::vector<std::string> args(argv + 1, argv + argc);
    news::start_info start;
    {
        network::net_state net;
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        std::ostringstream said;
        auto beep = [&said] { said << '\a'; };
        int status = news::check_start(args, net, *dos, said, beep, start);
        std::cout << said.str() << std::flush;
        if (status) {
            // What the host had where the start failed: the program's own text cannot say it.
            if (said.str().find("velna not loaded.") != std::string::npos)
                std::cerr << "vnnews: no velnad answers at " << cli::velna_socket_hint() << "\n";
            else if (said.str().rfind("No NEWS directory on device ", 0) == 0)
                std::cerr << "vnnews: looked for " << args[0][0] << ":\\MAIL; " << cli::drive_hint(args[0][0]) << "\n";
            return status;
        }
    }
    auto session = console::open_terminal_session();
    if (!session) return 1;
    try {
        return news::run_vnnews(session->con, session->files, start);
    } catch (const platform::input_closed&) {
        // The terminal went away; the open item was closed as the run unwound.
        return 1;
    }
}
