// vnspool: controls print spooling to the printers that superstations share.
#include <unistd.h>

#include <string>

#include "spool/program.h"

namespace {

void write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    spool::network_calls calls;
    platform::dos_clock clock = platform::dos_clock::from_env();
    spool::vnspool s(calls, clock);
    int status = spool::run_vnspool(s, argc, argv);
    write_all(STDOUT_FILENO, s.out);
    // The beep belongs to the terminal, never to the output a batch file reads.
    if (s.beeps > 0 && ::isatty(STDERR_FILENO))
        write_all(STDERR_FILENO, std::string(static_cast<std::size_t>(s.beeps), '\a'));
    return status;
}
