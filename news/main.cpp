// vnnews d: the news board on drive d's MAIL directory.
#include <iostream>
#include <string>
#include <vector>

#include "console/session.h"
#include "network/net.h"
#include "news/program.h"
#include "news/start.h"
#include "platform/screen/display.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    news::start_info start;
    {
        network::net_state net;
        auto dos = platform::dos_services::from_env();
        if (!dos) return 1;
        auto beep = [] { std::cout << '\a' << std::flush; };
        if (int status = news::check_start(args, net, *dos, std::cout, beep, start)) return status;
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
