// A whole conversation on the peer port from someone without the key: any bytes, read by the
// daemon's own peer loop, which refuses or drops the caller and never fails itself.

#include <atomic>
#include <cstdint>

#include "tests/fuzz/fuzz_check.h"
#include "velna/node/node_state.h"
#include "velna/servers.h"
#include "velna/testing/scripted_caller.h"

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
    fuzz::scripted_caller caller(data, size);
    velna::handshake_progress progress;
    velna::serve_peer(node, caller.daemon_fd(), "fuzz", progress);
    FUZZ_CHECK(!progress.proven.load());  // nobody proves a key that was never given
    return 0;
}
