// A whole conversation on the peer port from someone without the key: any bytes, read by the
// daemon's own peer loop, which refuses or drops the caller and never fails itself.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "tests/fuzz/fuzz_check.h"
#include "velna/node.h"
#include "velna/servers.h"

namespace {

velna::profile superstation() {
    velna::profile p;
    p.node_id = "SERVER1";
    p.user = "FUZZ";
    p.superstation = true;
    p.peer_timeout_ms = velna::peer_timeout_min_ms;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const velna::node_state node(superstation());
    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    std::thread stranger([fd = fds[0], data, size] {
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
    std::atomic<bool> proven{false};
    velna::serve_peer(node, fds[1], "fuzz", proven);
    FUZZ_CHECK(!proven.load());  // nobody proves a key that was never given
    close(fds[1]);
    stranger.join();
    close(fds[0]);
    return 0;
}
