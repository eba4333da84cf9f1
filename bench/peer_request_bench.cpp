// A request to a peer on a connection already proven (TLS between pinned identities, or the
// shared key's sealed frames), against a plain TCP round trip of the same sizes on loopback:
// what the proof and the seal cost each request once connections are kept.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "velna/base/profile.h"
#include "velna/node/node_state.h"
#include "velna/peer/identity.h"
#include "velna/peer/key.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_wire.h"
#include "velna/testing/lan.h"

namespace {

// SERVER1 running, and this process as WS1 with its own profile, identity and key.
struct asking_node {
    velna::testing::lan net;
    std::unique_ptr<velna::node_state> node;
    explicit asking_node(velna::testing::proof trust) {
        velna::testing::node_options server, ws;
        server.superstation = true;
        server.peers = {"WS1"};
        server.trust = trust;
        ws.peers = {"SERVER1"};
        ws.trust = trust;
        net.write_profile("WS1", ws);
        net.start("SERVER1", server);
        velna::profile p;
        std::string error;
        if (!velna::load_profile(net.profile("WS1"), p, error)) throw std::runtime_error(error);
        node = std::make_unique<velna::node_state>(std::move(p));
        const auto& prof = node->prof;
        if (!prof.identity_file.empty() && !(node->identity = velna::node_identity::load(prof.identity_file, error)))
            throw std::runtime_error(error);
        if (!prof.key_file.empty() && !velna::load_key(prof.key_file, node->key, error)) throw std::runtime_error(error);
    }
};

void peer_request(benchmark::State& state) {
    using velna::testing::proof;
    const bool tls = state.range(0) == 0;
    state.SetLabel(tls ? "pinned identities, TLS" : "shared key, sealed");
    asking_node ws(tls ? proof::identities : proof::shared_key);
    velna::peer_connection c;
    if (c.open(*ws.node, "SERVER1") != 0) return state.SkipWithError(("open failed: " + c.failure()).c_str());
    std::vector<std::uint8_t> answer;
    for (auto _ : state) {
        if (c.exchange(velna::peer_wire::msg_status, {}, answer) != 0) return state.SkipWithError("request failed");
        benchmark::DoNotOptimize(answer);
    }
}

// The same exchange without VELNA: a frame head and type there, the status answer's bytes back.
void plain_tcp(benchmark::State& state) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(listener, 1);
    const std::size_t ask = 5, reply = 5 + 2 + 509;
    std::thread answerer([&] {
        int fd = ::accept(listener, nullptr, nullptr);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> in(ask), out(reply, 'x');
        for (;;) {
            std::size_t got = 0;
            while (got < ask) {
                ssize_t n = ::recv(fd, in.data() + got, ask - got, 0);
                if (n <= 0) return ::close(fd), void();
                got += static_cast<std::size_t>(n);
            }
            if (::send(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) return ::close(fd), void();
        }
    });
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::vector<char> in(reply), out(ask, 'q');
    for (auto _ : state) {
        ::send(fd, out.data(), out.size(), 0);
        std::size_t got = 0;
        while (got < reply) got += static_cast<std::size_t>(std::max<ssize_t>(0, ::recv(fd, in.data() + got, reply - got, 0)));
    }
    ::close(fd);
    answerer.join();
    ::close(listener);
}

BENCHMARK(plain_tcp)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(peer_request)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Prints each request's time beside the plain round trip's.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double plain = 0;
        for (const auto& [name, t] : times_)
            if (name.starts_with("plain_tcp")) plain = t;
        for (const auto& [name, t] : times_)
            if (name.starts_with("peer_request") && plain > 0)
                std::printf("%s: %.1f us, %.2f times a plain TCP round trip (%.1f us)\n", name.c_str(), t, t / plain, plain);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
