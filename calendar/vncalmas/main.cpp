// vncalmas: sets up the calendar's yearly master files.
#include <iostream>
#include <sstream>

#include "calendar/vncalmas/program.h"
#include "console/session.h"
#include "platform/screen/display.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string cal_dir;
    {
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        if (int status = vncalmas::check_start(args, *dos, std::cout, cal_dir)) return status;
    }
    // What the run has to say is written once the terminal is given back.
    std::ostringstream out;
    int status = 1;
    {
        auto session = console::open_terminal_session();
        if (!session) return 1;
        try {
            status = vncalmas::run_vncalmas(*session, cal_dir, out);
        } catch (const platform::input_closed&) {
            status = 1;
        }
    }
    std::cout << out.str() << std::flush;
    return status;
}
