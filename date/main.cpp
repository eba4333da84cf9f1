// VNDATE NODE-ID
#include <unistd.h>

#include <iostream>

#include "cli/standard_options.h"
#include "date/vndate.h"

namespace {

constexpr cli::program_info vndate_info{
    "vndate", "NODE-ID",
    "Sets this node's DOS date and time from the clock of the superstation NODE-ID.",
    "Environment: VELNA_SOCKET (this node's velnad), VN_CLOCK (this node's clock file).\n",
    1, true};

}  // namespace

int main(int argc, char** argv) {
    // A result with a value ends the program here, before any link or clock is set up.
    if (auto status = cli::standard_options(argc, argv, vndate_info)) return *status;
    vndate::vndate_state s{network::net_state{}, platform::dos_clock::from_env(), {}, {}};
    int status = vndate::run(s, vndate::command_tail(argc, argv));
    // write may take fewer bytes than asked, so the loop goes on from done. An error or a zero
    // return ends it, and the exit status stays the one run gave.
    for (std::size_t done = 0; done < s.out.size();) {
        ssize_t n = ::write(STDOUT_FILENO, s.out.data() + done, s.out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // cause is empty after success and where the message explains itself, as the usage text does.
    if (!s.cause.empty()) std::cerr << "vndate: " << s.cause << "\n";
    return status;
}
