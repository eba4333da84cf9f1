// The TCP settings of every peer connection, the same at the asking and the answering end, and
// what the kernel knows of how far a connection got.
#pragma once
#include <cstdint>
#include <string>

namespace velna {

// How a link that goes silent (no reset, no answer, not even to a keepalive probe) is found
// within dead_after_s: probes after a quiet spell, a few seconds apart, and the same limit on
// data left unacknowledged. A live link's kernel answers the probes however long its program
// is quiet, so a slow print is never cut.
struct keepalive_times {
    int idle_s = 0;      // quiet before the first probe
    int interval_s = 0;  // between probes
    int count = 0;       // unanswered probes that end the link
    int user_timeout_ms = 0;
};
keepalive_times keepalive_for(int dead_after_s);

// Small frames answered at once (no delayed ACK waited for) and the keepalive times of
// dead_after_s: empty, or what could not be set.
std::string set_peer_socket(int fd, int dead_after_s);

// What the kernel says of a connection just now.
struct tcp_progress {
    bool ended = false;          // reset by the other end, or given up as silent
    std::uint64_t received = 0;  // bytes received on it so far
};
tcp_progress progress_of(int fd);

}  // namespace velna
