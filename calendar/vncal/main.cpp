// vncal: the group calendar.
#include <iostream>
#include <sstream>

#include "calendar/vncal/program.h"
#include "console/session.h"
#include "platform/screen/display.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    vncal::start_info start;
    {
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        network::net_state net{platform::velna_link(), network::unbound_vector};
        if (int status = vncal::check_start(args, *dos, net, std::cout, start)) {
            std::cout << std::flush;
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
