// A whole conversation on the local socket: any bytes a program of this node can send, read by
// the daemon's own connection loop, which answers or drops the caller and never fails itself.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include "tests/fuzz/fuzz_check.h"
#include "velna/node.h"
#include "velna/servers.h"

namespace {

velna::profile workstation() {
    velna::profile p;
    p.node_id = "WS1";
    p.user = "FUZZ";
    p.peer_timeout_ms = velna::peer_timeout_min_ms;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const velna::node_state node(workstation());
    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    // The program's side: says everything, then reads the answers until the daemon lets go.
    std::thread program([fd = fds[0], data, size] {
        std::size_t sent = 0;
        while (sent < size) {
            ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        char sink[4096];
        while (recv(fd, sink, sizeof sink, 0) > 0) {
        }
    });
    velna::serve_local(node, fds[1]);
    close(fds[1]);
    program.join();
    close(fds[0]);
    return 0;
}
