// VNSECU's program-wide state: one struct per run, so a test can run the program twice.
#pragma once
#include <array>
#include <cstdint>

#include "console/console.h"
#include "platform/dos/dos_file.h"
#include "console/session.h"
#include "security/file/security_file.h"

namespace security {

// The outcome of the last step, kept in vnsecu::state.
namespace state_code {
inline constexpr std::int16_t go_on = 0;
inline constexpr std::int16_t previous_field = -1;
inline constexpr std::int16_t quit = 2;          // F4
inline constexpr std::int16_t back = 3;          // F5, after a waited message, after help
inline constexpr std::int16_t done = 4;          // F6, after a write error
inline constexpr std::int16_t next_field = 5;    // inside edit_field only
inline constexpr std::int16_t record_complete = 10;  // inside the record screens only
}  // namespace state_code

// What F3 inside an entry field redraws afterwards.
namespace help_context {
inline constexpr int file_screen = 1;
inline constexpr int directory_screen = 2;
inline constexpr int password_screen = 3;
inline constexpr int default_screen = 4;
inline constexpr int input_line = 6;
}  // namespace help_context

using path_buffer = std::array<std::uint8_t, 64>;

struct vnsecu {
    vnsecu(console::console& con_in, console::dos_files& files_in) : con(con_in), files(files_in) {}

    console::console& con;
    console::dos_files& files;

    std::int16_t state = state_code::go_on;
    bool modified = false;
    int open_handle = 0;  // 0: no file open

    // The prompt's entry buffers, and the copy's second pair for its target.
    path_buffer path_buf{};
    password_bytes password_buf{};
    path_buffer target_path_buf{};
    password_bytes target_password_buf{};

    // The open file's header as last read or written; the default record is edited here.
    sec_header header{};
    // The record being defined or changed: kinds 1 and 2, and kind 3.
    file_record file_rec{};
    password_record password_rec{};
    bool record_saved = false;

    // Field editor state.
    bool mask_flag = false;
    int help_context = 0;
    std::array<std::uint8_t, 16> edit_buf{};
};

// Starts VNSECU on a console, runs it until F4 and returns its exit status.
int run_vnsecu(console::session& s);

}  // namespace security
