// 10 MB printed at a workstation and spooled to a superstation's printer, end to end, against a
// plain copy of the same bytes to the same kind of printer. The ratio is the spooler's cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos/printer_sink.h"
#include "velna/testing/lan.h"

namespace {

constexpr std::size_t size_10mb = 10u << 20;

std::string ten_megabytes() {
    std::string data(size_10mb, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
    return data;
}

void plain_copy(benchmark::State& state) {
    velna::testing::scratch_dir dir;
    std::string data = ten_megabytes();
    for (auto _ : state) {
        std::filesystem::remove(dir.path("out"));
        int error = 0;
        auto sink = platform::open_printer("file:" + dir.path("out"), error);
        for (std::size_t at = 0; at < data.size(); at += 4096)
            sink->write(data.data() + at, std::min<std::size_t>(4096, data.size() - at));
        sink->close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size_10mb));
}
BENCHMARK(plain_copy)->Unit(benchmark::kMillisecond);

void spooled(benchmark::State& state) {
    velna::testing::lan net;
    velna::testing::node_options server, ws;
    velna::testing::printing_pair(server, ws);
    net.start("SERVER1", server);
    net.start("WS1", ws);
    net.dir().write("data", ten_megabytes());
    std::string out = net.dir().path("lpt1.out");
    for (auto _ : state) {
        std::filesystem::remove(out);
        auto r = velna::testing::run_program({velna::testing::bin_path("velna"), "print", net.dir().path("data")},
                                             {{"VELNA_SOCKET", net.socket("WS1")}});
        if (r.status != 0) state.SkipWithError("print failed");
        // Printed: the data and its form feed are in the printer's file.
        for (;;) {
            std::error_code ec;
            auto size = std::filesystem::file_size(out, ec);
            if (!ec && size >= size_10mb + 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size_10mb));
}
BENCHMARK(spooled)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
