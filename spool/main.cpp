// vnspool: controls print spooling to the printers that superstations share.
#include <unistd.h>

#include <string>

#include "cli/standard_options.h"
#include "cli/startup_hints.h"
#include "console/session.h"
#include "platform/screen/display.h"
#include "spool/program.h"

namespace {

constexpr cli::program_info vnspool_info{
    "vnspool", "[LPTn,letter[,file[,notice[,days[,page[,formfeed[,count[,text]]]]]]]]",
    "Print spooling to the printers that superstations share: the screens, or one request.",
    "Without arguments the screens; with them one request, e.g. vnspool LPT1,T or vnspool LPT1,R.\n"
    "Environment: VELNA_SOCKET, VN_CLOCK, NO_COLOR, ESCDELAY.\n",
    1, true};

void write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::standard_options(argc, argv, vnspool_info)) return *status;
    spool::network_calls calls;
    platform::dos_clock clock = platform::dos_clock::from_env();
    spool::vnspool s(calls, clock);
    if (auto status = spool::start_vnspool(s, argc, argv)) {
        write_all(STDOUT_FILENO, s.out);
        // The beep belongs to the terminal, never to the output a batch file reads.
        if (s.beeps > 0 && ::isatty(STDERR_FILENO))
            write_all(STDERR_FILENO, std::string(static_cast<std::size_t>(s.beeps), '\a'));
        // What the host had, which the program's own text cannot say.
        write_all(STDERR_FILENO, s.err);
        if (s.out == "VELNA Software must be loaded")
            write_all(STDERR_FILENO, "vnspool: no velnad answers at " + cli::velna_socket_hint() + "\n");
        return *status;
    }
    auto session = console::open_terminal_session();
    if (!session) return 1;
    try {
        return spool::run_screens(s, session->con);
    } catch (const platform::input_closed&) {
        // The terminal went away; the session restores what is left of it as it closes.
        return 1;
    }
}
