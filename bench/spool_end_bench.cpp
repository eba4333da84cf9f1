// The end of a 1 GiB capture into an initiated file, while another thread asks the engine for
// its queue over and over, as `velna queue` does. queue_worst_ms is the longest any of those
// answers took while the end ran; the time is the end's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/testing/temp_tree.h"
#include "velna/spool/engine.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t gib = std::size_t{1} << 30;
constexpr std::size_t piece = 64 * 1024;  // what one capture write of a link brings

// A spool request block as a program sends it: code, the name, flags, and no text.
std::vector<std::uint8_t> request(std::uint8_t code, const char* fcb_name = "           ",
                                  std::uint8_t flags = 0) {
    std::vector<std::uint8_t> b(18, 0);
    b[0] = code;
    for (int i = 0; i < 11; ++i) b[2 + i] = static_cast<std::uint8_t>(fcb_name[i]);
    b[13] = flags;
    b[15] = 1;
    return b;
}

void capture_end_into_initiated_file(benchmark::State& state) {
    platform::testing::temp_tree tree;
    std::string clock_file = tree.path("node.clock").string();
    platform::dos_clock(clock_file).set_date(2027, 1, 4);
    velna::spool::engine_config cfg;
    cfg.node_id = "SERVER1";
    cfg.spool_dir = tree.path("spool").string();
    cfg.printers[1] = "file:" + tree.path("lpt1.out").string();
    cfg.clock = clock_file;
    std::string error;
    auto eng = velna::spool::engine::open(cfg, error);
    if (!eng) {
        state.SkipWithError(error.c_str());
        return;
    }
    const velna::spool::origin ws{"WS1", "CLERK", 1};
    const std::vector<std::uint8_t> bytes(piece, 'x');
    double worst_ms = 0;
    long answers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Kept, not queued: nothing prints while the next iteration runs.
        auto init = request(0, "BIG     PRN", 0x08);
        std::uint64_t capture = 0;
        if (eng->request(ws, init) != 0 || eng->capture_open(ws, capture) != 0) {
            state.SkipWithError("cannot start the capture");
            return;
        }
        for (std::size_t at = 0; at < gib; at += piece)
            if (eng->capture_write(capture, bytes) != 0) {
                state.SkipWithError("cannot write the capture");
                return;
            }
        std::atomic<bool> ending{true};
        std::thread asker([&] {
            while (ending) {
                auto t0 = clock_type::now();
                eng->queue(1);
                std::chrono::duration<double, std::milli> took = clock_type::now() - t0;
                worst_ms = std::max(worst_ms, took.count());
                ++answers;
            }
        });
        state.ResumeTiming();
        std::uint16_t ended = eng->capture_end(capture);
        state.PauseTiming();
        ending = false;
        asker.join();
        if (ended != 0) {
            state.SkipWithError("the capture's end failed");
            return;
        }
        auto term = request(2);
        auto del = request(3, "BIG     PRN");
        eng->request(ws, term);
        eng->request(ws, del);
        state.ResumeTiming();
    }
    state.counters["queue_worst_ms"] = worst_ms;
    state.counters["queue_answers"] = static_cast<double>(answers);
}
BENCHMARK(capture_end_into_initiated_file)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
