// The sort of a security file of 10,000 records: the one-walk sort in memory and through the
// file layer, next to the pass-per-record sort on smaller files (it grows with the square of
// the file). Peak heap use is counted by the allocation hooks below.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/program.h"
#include "security/sort.h"
#include "security/sort_order.h"
#include "security/tests/sort_records.h"
#include "security/tests/sort_reference.h"

namespace {

std::atomic<std::size_t> heap_live{0};
// Highest value heap_live has had since a benchmark last reset it.
std::atomic<std::size_t> heap_peak{0};

// Adds the block's usable size, which malloc may have rounded up, and raises the peak. A failed
// exchange reloads peak, so the loop ends once this total is stored or another thread has stored
// one at least as high.
void note_alloc(void* p) {
    std::size_t now = heap_live += malloc_usable_size(p);
    std::size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t n) {
    // malloc(0) may return null, which would be taken for exhausted memory, so one byte is asked
    // for.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    // The size has to be read before free, and by the same measure as in note_alloc, or heap_live
    // would drift.
    heap_live -= malloc_usable_size(p);
    std::free(p);
}
// Sized deletes go the same way so that these blocks are subtracted too.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using security::testing::image;

// Mostly distinct keys as a real file has them, one record in ten deleted, a few users twice.
image bench_file(int records) {
    // A fixed seed gives the same records for the same count, so runs can be compared.
    std::mt19937 rng(42);
    image img = security::testing::header_image();
    char text[65];
    for (int i = 0; i < records; ++i) {
        bool deleted = rng() % 10 == 0;
        // One draw in four is a user, one a path ending in a backslash and two a file, about
        // 2,500, 2,500 and 5,000 in 10,000 records.
        switch (rng() % 4) {
        case 0:
            std::snprintf(text, sizeof text, "U%05u", static_cast<unsigned>(rng() % 100000));
            security::testing::add(img, security::testing::user_record(text), deleted);
            break;
        case 1:
            std::snprintf(text, sizeof text, "C:\\D%03u\\S%03u\\", static_cast<unsigned>(rng() % 1000),
                          static_cast<unsigned>(rng() % 1000));
            security::testing::add(img, security::testing::path_record(text), deleted);
            break;
        default:
            std::snprintf(text, sizeof text, "C:\\D%03u\\F%05u.DAT", static_cast<unsigned>(rng() % 1000),
                          static_cast<unsigned>(rng() % 100000));
            security::testing::add(img, security::testing::path_record(text), deleted);
            break;
        }
    }
    return img;
}

void report_peak(benchmark::State& state, std::size_t before, const image& img) {
    state.counters["records"] = static_cast<double>(state.range(0));
    state.counters["file_bytes"] = static_cast<double>(img.size());
    state.counters["peak_heap_bytes"] = static_cast<double>(heap_peak.load() - before);
}

void one_walk_sort(benchmark::State& state) {
    const image img = bench_file(static_cast<int>(state.range(0)));
    // The peak is pulled down to the present level after the image is built, so the allocations of
    // bench_file do not count.
    heap_peak = heap_live.load();
    const std::size_t before = heap_live.load();
    for (auto _ : state) benchmark::DoNotOptimize(security::sorted_image(img));
    report_peak(state, before, img);
}
BENCHMARK(one_walk_sort)->Arg(10000)->Unit(benchmark::kMillisecond);

void pass_per_record_sort(benchmark::State& state) {
    const image img = bench_file(static_cast<int>(state.range(0)));
    heap_peak = heap_live.load();
    const std::size_t before = heap_live.load();
    long passes = 0;
    for (auto _ : state) {
        security::reference::pass_sort sort(img);
        benchmark::DoNotOptimize(sort.run());
        passes = sort.passes();
    }
    report_peak(state, before, img);
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(pass_per_record_sort)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
// Quadratic growth makes this about 6.25 times the work of 4,000 records, so it runs once.
BENCHMARK(pass_per_record_sort)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole sort of an open file: read, sort, write beside it, flush, rename over it.
void sort_open_file(benchmark::State& state) {
    const image img = bench_file(static_cast<int>(state.range(0)));
    platform::testing::temp_tree tree;
    console::testing::headless_session s(tree.config());
    std::string coded(img.begin(), img.end());
    // Each byte is lowered by code_offset, modulo 256, to put the image into the form the file has
    // on disk.
    for (auto& c : coded) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
    const std::string_view path = "C:\\SEC.DAT";
    std::size_t peak = 0;
    for (auto _ : state) {
        // The sort leaves the file in order, so each round writes the unsorted bytes afresh, with
        // the clock stopped.
        state.PauseTiming();
        tree.write_file("drive_C/SEC.DAT", coded);
        security::vnsecu p(s.con(), s.files());
        // No prompt runs here, so path and handle are put into p by hand.
        std::copy(path.begin(), path.end(), p.path_buf.begin());
        p.open_handle = s.files().dos_open(path, 2);
        // Reset after the setup so its allocations are left out; peak then keeps the highest of
        // all rounds.
        heap_peak = heap_live.load();
        const std::size_t before = heap_live.load();
        state.ResumeTiming();
        if (!security::sort_security_file(p)) state.SkipWithError("sort failed");
        state.PauseTiming();
        peak = std::max(peak, heap_peak.load() - before);
        s.files().dos_close(p.open_handle);
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(state.range(0));
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}
BENCHMARK(sort_open_file)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
