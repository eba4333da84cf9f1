// What the terminal back end costs: bytes sent for a whole menu screen and for a one-character
// change (through a pseudo-terminal), and the CPU a program uses idling at a key wait that
// wakes every second for its clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <string_view>

#include "platform/screen/terminal.h"
#include "platform/screen/tests/terminal_pty.h"
#include "platform/screen/video.h"

namespace {

using platform::video;
using platform::testing::pty_pair;

void put_text(video& v, int row, int col, std::string_view text, std::uint8_t attr) {
    v.set_cursor(row, col);
    for (char c : text) {
        v.write_char_attr(static_cast<std::uint8_t>(c), attr, 1);
        v.set_cursor(row, ++col);
    }
}

// A main menu as the programs draw it: white on blue, title, double lines, a highlighted
// choice, a message line and the key legend.
void draw_menu(video& v) {
    v.scroll_up(0, 0, 79, 24, 0, 0x17);
    put_text(v, 0, 0, "VNSPOOL", 0x17);
    put_text(v, 0, 67, "Dec 22, 2026", 0x17);
    put_text(v, 1, 30, "SPOOLER MAIN MENU", 0x17);
    put_text(v, 1, 67, "01:11:28 AM", 0x17);
    v.set_cursor(3, 0);
    v.write_char_attr(0xCD, 0x14, 80);
    const char* items[] = {"Change spool parameters", "Change queue interactively",
                           "Queue a file for printing", "Maintain user spool files",
                           "Printer devices", "Exit to DOS"};
    int row = 6;
    for (const char* item : items) {
        put_text(v, row, 27, item, row == 6 ? 0x74 : 0x17);
        ++row;
    }
    v.set_cursor(20, 0);
    v.write_char_attr(0xCD, 0x14, 80);
    put_text(v, 22, 2, "Select a function and press Enter", 0x9F);
    put_text(v, 24, 0, "F1=HELP     F4=EXIT     F10=SELECT", 0x70);
    v.set_cursor_shape(0x2000);
}

void full_menu_screen(benchmark::State& state, const char* term_type) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pty_pair pty(25, 80);
        video screen(3);
        draw_menu(screen);
        {
            platform::terminal_display term(pty.slave(), pty.slave(), term_type);
            pty.drain();  // set-up
            state.ResumeTiming();
            term.key_ready(screen);
            state.PauseTiming();
            bytes += pty.drain().size();
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(full_menu_screen, xterm_256color, "xterm-256color");
BENCHMARK_CAPTURE(full_menu_screen, xterm_8_colours, "xterm");
BENCHMARK_CAPTURE(full_menu_screen, vt100_mono, "vt100");

void one_character_change(benchmark::State& state, const char* term_type) {
    pty_pair pty(25, 80);
    video screen(3);
    draw_menu(screen);
    platform::terminal_display term(pty.slave(), pty.slave(), term_type);
    term.key_ready(screen);
    pty.drain();
    std::size_t bytes = 0;
    bool odd = false;
    for (auto _ : state) {
        screen.set_cursor(1, 77);  // the clock's seconds
        screen.write_char((odd = !odd) ? '9' : '8', 1);
        term.key_ready(screen);
        state.PauseTiming();
        bytes += pty.drain().size();
        state.ResumeTiming();
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(one_character_change, xterm_256color, "xterm-256color");
BENCHMARK_CAPTURE(one_character_change, vt100_mono, "vt100");

double cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto s = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(ru.ru_utime) + s(ru.ru_stime);
}

// Ten seconds at the key wait, woken each second to redraw the clock.
void idle_key_wait(benchmark::State& state) {
    pty_pair pty(25, 80);
    video screen(3);
    draw_menu(screen);
    platform::terminal_display term(pty.slave(), pty.slave(), "xterm-256color");
    term.key_ready(screen);
    pty.drain();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double before = cpu_seconds();
        auto start = std::chrono::steady_clock::now();
        for (int second = 0; second < 10; ++second) {
            screen.set_cursor(1, 77);
            screen.write_char(static_cast<std::uint8_t>('0' + second), 1);
            if (term.wait_key(screen, 1000)) state.SkipWithError("a key came");
            pty.drain();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += cpu_seconds() - before;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["cpu_percent_of_core"] = 100 * cpu / wall;
}
BENCHMARK(idle_key_wait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
