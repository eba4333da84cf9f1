// A whole conversation on the local socket: any bytes a program of this node can send, read by
// the daemon's own connection loop, which answers or drops the caller and never fails itself.

#include <cstdint>

#include "tests/fuzz/fuzz_check.h"
#include "velna/node/node_state.h"
#include "velna/servers.h"
#include "velna/testing/scripted_caller.h"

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
    fuzz::scripted_caller caller(data, size);
    velna::serve_local(node, caller.daemon_fd());
    return 0;
}
