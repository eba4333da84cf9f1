// A superstation's resident memory (VmRSS) under load: idle after its start; while 256 prints
// are held open, each having sent 300 KB; idle again after they printed; and idle after every
// one of its workstations (200, or VN_BENCH_WORKSTATIONS) printed 300 KB at once. The goals:
// 256 held prints within 64 MB, and the superstation within 50 MB of its first idle size after
// the load. Counters in MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/link/velna_link.h"
#include "velna/testing/lan.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t per_print = 300 * 1024;
const int held_prints =
    std::getenv("VN_BENCH_HELD") ? std::atoi(std::getenv("VN_BENCH_HELD")) : 256;

// A number of /proc/PID/status ("VmRSS:" in kB, "Threads:").
double status_of(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::atof(line.c_str() + field.size());
    return 0;
}

double rss_mb(pid_t pid) {
    return status_of(pid, "VmRSS:") / 1024.0;
}

int workstations() {
    const char* n = std::getenv("VN_BENCH_WORKSTATIONS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 200;
}

std::string ws_id(int i) {
    return "WS" + std::to_string(i + 1);
}

// Opens a print at each node of nodes in turn, count in all, each sending per_print bytes.
bool hold(velna::testing::lan& net, const std::vector<std::string>& nodes, int count,
          std::vector<platform::velna_link>& links) {
    std::vector<std::uint8_t> bytes(per_print, 'p');
    // A link keeps its place: it is not moved while it prints.
    links.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        links.emplace_back(net.socket(nodes[static_cast<std::size_t>(i) % nodes.size()]));
        auto a = links.back().capture(1);
        if (!a.taken || a.error) {
            std::fprintf(stderr, "print %d at %s refused: %04x %s\n", i,
                         nodes[static_cast<std::size_t>(i) % nodes.size()].c_str(), a.error,
                         a.why.c_str());
            return false;
        }
        if (links.back().print(bytes) != 0) return false;
    }
    return true;
}

bool end_all(std::vector<platform::velna_link>& links) {
    bool ok = true;
    for (auto& l : links)
        if (std::uint16_t w = l.end_print()) {
            std::fprintf(stderr, "a print ended with %04x\n", w);
            ok = false;
        }
    links.clear();
    return ok;
}

// The printers' files have grown to size together, within a minute.
bool printed(velna::testing::lan& net, std::uintmax_t size) {
    auto until = clock_type::now() + std::chrono::minutes(1);
    while (clock_type::now() < until) {
        std::uintmax_t got = 0;
        for (const char* out : {"lpt1.out", "lpt2.out"}) {
            std::error_code ec;
            auto n = std::filesystem::file_size(net.dir().path(out), ec);
            if (!ec) got += n;
        }
        if (got >= size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The resident size once the node has settled: its workers idle, its connections ended.
double settled_mb(pid_t pid) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return rss_mb(pid);
}

void superstation_memory(benchmark::State& state) {
    const int n = workstations();
    for (auto _ : state) {
        velna::testing::lan net;
        velna::testing::node_options server, ws;
        velna::testing::printing_pair(server, ws);
        std::vector<std::string> nodes;
        for (int i = 0; i < n; ++i) nodes.push_back(ws_id(i));
        server.peers = nodes;
        // Two printers: 256 held prints are more than one queue's places.
        server.tables += "LPT2 = \"file:lpt2.out\"\n";
        net.start("SERVER1", server);
        for (int i = 0; i < n; ++i) {
            velna::testing::node_options one = ws;
            one.user = "U" + std::to_string(i + 1);
            if (i % 2) one.tables = "[mounts]\nLPT1 = \"SERVER1:LPT2\"\n";
            net.start(nodes[static_cast<std::size_t>(i)], one);
        }
        pid_t pid = net.pid("SERVER1");
        double idle = settled_mb(pid);

        std::vector<platform::velna_link> links;
        if (!hold(net, nodes, held_prints, links))
            return state.SkipWithError("a held print was refused");
        double held = rss_mb(pid);
        if (!end_all(links)) return state.SkipWithError("a held print failed at its end");
        std::uintmax_t total = static_cast<std::uintmax_t>(held_prints) * (per_print + 1);
        if (!printed(net, total)) return state.SkipWithError("the held prints did not print");
        double after_held = settled_mb(pid);

        if (!hold(net, nodes, n, links) || !end_all(links))
            return state.SkipWithError("a workstation's print failed");
        total += static_cast<std::uintmax_t>(n) * (per_print + 1);
        if (!printed(net, total))
            return state.SkipWithError("the workstations' prints did not print");
        double after_load = settled_mb(pid);

        state.counters["idle_MB"] = idle;
        state.counters["held_256_MB"] = held;
        state.counters["held_256_growth_MB"] = held - idle;
        state.counters["idle_after_held_MB"] = after_held;
        state.counters["idle_after_load_MB"] = after_load;
        state.counters["idle_growth_MB"] = after_load - idle;
        state.counters["workstations"] = n;
        state.counters["threads_after_load"] = status_of(pid, "Threads:");
    }
}
BENCHMARK(superstation_memory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
