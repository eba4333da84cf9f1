// VNDATE NODE-ID
#include <unistd.h>

#include "date/vndate.h"

int main(int argc, char** argv) {
    vndate::vndate_state s{network::net_state{}, platform::dos_clock::from_env(), {}};
    int status = vndate::run(s, vndate::command_tail(argc, argv));
    for (std::size_t done = 0; done < s.out.size();) {
        ssize_t n = ::write(STDOUT_FILENO, s.out.data() + done, s.out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return status;
}
