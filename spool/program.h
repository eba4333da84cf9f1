// VNSPOOL's program-wide state: one struct per run, so a test can run the program twice.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/dos/clock.h"
#include "spool/printer_device.h"
#include "spool/velna_calls.h"

namespace spool {

inline constexpr std::size_t user_id_size = 8;
inline constexpr std::size_t substitution_size = 40;

struct vnspool {
    vnspool(velna_calls& calls_in, platform::dos_clock& clock_in)
        : calls(calls_in), clock(clock_in) {}

    velna_calls& calls;
    platform::dos_clock& clock;

    std::uint8_t edition = 0;  // stored by the locate; the banner shows it
    bool redraw = true;
    bool message_shown = false;
    bool all_users = false;
    std::array<char, 5> test_count_text{'0', '0', '0', '0', '\0'};  // four digits
    std::array<std::string, 2> substitution;  // message texts 1 and 2, up to 40 bytes each
    std::array<char, user_id_size> user_id{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    printer_devices devices;

    // Start-up and command-line output for standard output, and beeps owed to the terminal.
    std::string out;
    int beeps = 0;
    // What the host knows beyond the program's own message, for standard error: a limit of the
    // spool named in words, with what to do.
    std::string err;

    // The screens' console, set while they run.
    console::console* con = nullptr;
    // Set by quit_program: every screen returns at once, and the run ends with it.
    std::optional<int> exit_status;
    bool ended() const { return exit_status.has_value(); }
};

// Start-up checks, the local user ID, then the one request of a command line. The exit status,
// or nothing when the screens are to run.
std::optional<int> start_vnspool(vnspool& s, int argc, const char* const* argv);

// The menu and its screens on con until F4; the exit status.
int run_screens(vnspool& s, console::console& con);

}  // namespace spool
