// Spooling across the LAN against a private print server and against the disk: a file printed
// at WS1 (`velna print`) until its last byte is in SERVER1's printer file; the same file given
// to a private cupsd (`lp`, a raw queue whose backend appends to a file); the same bytes copied
// and synced. Sizes of 1, 10 and 100 MB, and 500 jobs of 2 KB. Each figure is the median of its
// runs; the table at the end gives the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/testing/private_cupsd.h"
#include "velna/testing/lan.h"

namespace {

using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::map<std::string, std::vector<double>> seconds_of;  // name -> the runs' times

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string data_of(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>('A' + i % 26);
    return data;
}

// False when the file has not grown to size within a minute: a print that failed.
bool wait_for_size(const fs::path& p, std::uintmax_t size) {
    auto until = clock_type::now() + std::chrono::minutes(1);
    while (clock_type::now() < until) {
        std::error_code ec;
        if (fs::file_size(p, ec) >= size && !ec) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The LAN of the measurements: SERVER1 with a file printer, WS1 printing there.
struct lan_fixture {
    velna::testing::lan net;
    lan_fixture() {
        velna::testing::node_options server, ws;
        velna::testing::printing_pair(server, ws);
        net.start("SERVER1", server);
        net.start("WS1", ws);
    }
    fs::path out() const { return net.dir().path("lpt1.out"); }
    bool print(const std::string& file) {
        auto r = velna::testing::run_program({velna::testing::bin_path("velna"), "print", file},
                                             {{"VELNA_SOCKET", net.socket("WS1")}});
        return r.status == 0;
    }
};

lan_fixture& lan_once() {
    static lan_fixture f;
    return f;
}

platform::testing::private_cupsd& cupsd_once() {
    static platform::testing::private_cupsd c;
    return c;
}

bool lp(const std::string& file) {
    auto& c = cupsd_once();
    auto r = velna::testing::run_program({"/usr/bin/lp", "-d", c.queue(), "-o", "raw", file},
                                         {{"CUPS_SERVER", c.server()}});
    return r.status == 0;
}

void timed(benchmark::State& state, const std::string& name, const std::function<void()>& setup,
           const std::function<bool()>& run) {
    for (auto _ : state) {
        state.PauseTiming();
        setup();
        state.ResumeTiming();
        auto t0 = clock_type::now();
        if (!run()) {
            state.SkipWithError((name + " failed").c_str());
            return;
        }
        seconds_of[name].push_back(std::chrono::duration<double>(clock_type::now() - t0).count());
    }
}

void ours(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0)) << 20;
    auto& f = lan_once();
    std::string file = f.net.dir().path("data-" + std::to_string(state.range(0)));
    if (!fs::exists(file)) f.net.dir().write(fs::path(file).filename().string(), data_of(size));
    timed(state, "ours " + std::to_string(state.range(0)) + " MB", [&] { fs::remove(f.out()); },
          [&] {
              if (!f.print(file)) return false;
              return wait_for_size(f.out(), size + 1);  // and its form feed

          });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void cups(benchmark::State& state) {
    auto& c = cupsd_once();
    if (!c.available()) return state.SkipWithError(("no private print server: " + c.why()).c_str());
    auto size = static_cast<std::size_t>(state.range(0)) << 20;
    std::string file = lan_once().net.dir().path("data-" + std::to_string(state.range(0)));
    if (!fs::exists(file)) lan_once().net.dir().write(fs::path(file).filename().string(), data_of(size));
    timed(state, "cups " + std::to_string(state.range(0)) + " MB", [&] { fs::remove(c.printed_path()); },
          [&] {
              if (!lp(file)) return false;
              return wait_for_size(c.printed_path(), size);

          });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void copy_sync(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0)) << 20;
    std::string file = lan_once().net.dir().path("data-" + std::to_string(state.range(0)));
    if (!fs::exists(file)) lan_once().net.dir().write(fs::path(file).filename().string(), data_of(size));
    std::string out = lan_once().net.dir().path("copy.out");
    timed(state, "copy " + std::to_string(state.range(0)) + " MB", [&] { fs::remove(out); },
          [&] {
              int in = ::open(file.c_str(), O_RDONLY), to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
              std::vector<char> buf(1 << 20);
              ssize_t n;
              while ((n = ::read(in, buf.data(), buf.size())) > 0)
                  if (::write(to, buf.data(), static_cast<std::size_t>(n)) != n) return false;
              bool ok = ::fsync(to) == 0;
              ::close(in);
              ::close(to);
              return ok;
          });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

constexpr int small_jobs = 500;
constexpr std::size_t small_size = 2048;

void small_ours(benchmark::State& state) {
    auto& f = lan_once();
    f.net.dir().write("small", data_of(small_size));
    std::string file = f.net.dir().path("small");
    timed(state, "ours 500 jobs", [&] { fs::remove(f.out()); },
          [&] {
              for (int i = 0; i < small_jobs; ++i)
                  if (!f.print(file)) return false;
              return wait_for_size(f.out(), small_jobs * (small_size + 1));

          });
}

void small_cups(benchmark::State& state) {
    auto& c = cupsd_once();
    if (!c.available()) return state.SkipWithError(("no private print server: " + c.why()).c_str());
    lan_once().net.dir().write("small", data_of(small_size));
    std::string file = lan_once().net.dir().path("small");
    timed(state, "cups 500 jobs", [&] { fs::remove(c.printed_path()); },
          [&] {
              for (int i = 0; i < small_jobs; ++i)
                  if (!lp(file)) return false;
              return wait_for_size(c.printed_path(), small_jobs * small_size);

          });
}

BENCHMARK(copy_sync)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ours)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(cups)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(small_ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(small_cups)->Unit(benchmark::kMillisecond)->Iterations(1);

void ratios() {
    auto m = [](const std::string& name) { return median(seconds_of[name]); };
    std::printf("\n%-8s %10s %10s %10s %10s %10s\n", "size", "ours ms", "cups ms", "copy ms", "ours/cups", "ours/copy");
    for (int mb : {1, 10, 100}) {
        std::string s = std::to_string(mb) + " MB";
        double o = m("ours " + s), c = m("cups " + s), p = m("copy " + s);
        std::printf("%-8s %10.1f %10.1f %10.1f %10.2f %10.2f\n", s.c_str(), o * 1e3, c * 1e3, p * 1e3,
                    c > 0 ? o / c : 0, p > 0 ? o / p : 0);
    }
    double o = m("ours 500 jobs"), c = m("cups 500 jobs");
    std::printf("500 jobs of 2 KB: ours %.0f jobs/s, cups %.0f jobs/s, %.2f times cups's rate\n",
                o > 0 ? small_jobs / o : 0, c > 0 ? small_jobs / c : 0, o > 0 && c > 0 ? c / o : 0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ratios();
    benchmark::Shutdown();
    return 0;
}
