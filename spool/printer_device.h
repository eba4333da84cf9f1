// Which of LPT1 to LPT3 print at a superstation, and what that superstation shares.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace spool {

inline constexpr int lpt_count = 3;
inline constexpr std::size_t node_name_size = 15;

struct printer_device {
    std::string node_name;           // 15 characters, blank padded; empty when not redirected
    std::uint16_t shared_drives = 0; // bit k: drive "A" + k of that superstation is shared
};

// The devices by LPT number (index 0 unused), and the LPT numbers whose superstation
// answered, ascending.
struct printer_devices {
    std::array<printer_device, lpt_count + 1> by_lpt{};
    int count = 0;
    std::array<int, lpt_count> available{};
};

}  // namespace spool
