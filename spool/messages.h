// VNSPOOL's message numbers: below 100h a VELNA error code, from 100h its own table.
#pragma once
#include <string_view>

namespace spool {

struct vnspool;

namespace msg {
inline constexpr int not_loaded = 0x100;
inline constexpr int name_required = 0x101;
inline constexpr int executed = 0x102;
inline constexpr int drive_not_shared = 0x103;
inline constexpr int queued_from_block = 0x104;
inline constexpr int deleted = 0x105;
inline constexpr int bad_queue_location = 0x106;
inline constexpr int queued_at = 0x107;
inline constexpr int removed = 0x108;
inline constexpr int bad_lpt = 0x109;
inline constexpr int switched = 0x10A;
inline constexpr int test_queued = 0x10B;
inline constexpr int redirector_only = 0x10C;

inline constexpr int invalid_parameter = 0x16;
inline constexpr int not_mounted = 0x23;
}  // namespace msg

// The text of a message, own ones with their "*" marks unfilled.
std::string_view message_text(int number);

// Start-up and command line only: a beep, the text without a line end on standard output.
// Returns the exit status the program then ends with, 1.
int msg_fatal(vnspool& s, int number);

}  // namespace spool
