// A node-status call for a peer, end to end: program link, velnad, a new peer connection (TLS
// between pinned identities, or the shared key's proof and sealed frames), the other velnad.
// Small frames answered at once must not wait for delayed ACKs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/link/velna_link.h"
#include "velna/testing/lan.h"

namespace {

void peer_status_call(benchmark::State& state) {
    using velna::testing::proof;
    const proof trust = state.range(0) == 0 ? proof::identities : proof::shared_key;
    state.SetLabel(trust == proof::identities ? "pinned identities, TLS" : "shared key");
    velna::testing::lan net;
    velna::testing::node_options server;
    server.superstation = true;
    server.peers = {"WS1"};
    server.trust = trust;
    velna::testing::node_options ws;
    ws.peers = {"SERVER1"};
    ws.trust = trust;
    net.start("SERVER1", server);
    net.start("WS1", ws);
    platform::velna_link link(net.socket("WS1"));
    std::vector<std::uint8_t> field(16, ' ');
    field[15] = 0;
    std::string id = "SERVER1";
    for (std::size_t i = 0; i < id.size(); ++i) field[i] = static_cast<std::uint8_t>(id[i]);
    platform::velna_wire::registers regs;
    regs.ax = 0x8200;
    for (auto _ : state) {
        auto a = link.call(regs, field);
        if (a.carry) state.SkipWithError("node status failed");
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(peer_status_call)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
