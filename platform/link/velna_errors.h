// Error words as VELNA answers them: the network error code in the high byte, FFh in the low.
// The daemon, its spool engine and the tools share these names.
#pragma once
#include <cstdint>

namespace platform::velna_errors {

constexpr std::uint16_t error_word(std::uint8_t code) {
    return static_cast<std::uint16_t>((code << 8) | 0xFF);
}

inline constexpr std::uint16_t err_time_out = error_word(0x01);          // peer gave no answer
inline constexpr std::uint16_t err_network = error_word(0x02);           // peer broke the protocol
inline constexpr std::uint16_t err_invalid_password = error_word(0x03);
inline constexpr std::uint16_t err_login_security = error_word(0x07);    // proof or login refused
inline constexpr std::uint16_t err_not_logged_in = error_word(0x08);
inline constexpr std::uint16_t err_not_server = error_word(0x10);        // spooling asked of a workstation
inline constexpr std::uint16_t err_item_not_found = error_word(0x13);
inline constexpr std::uint16_t err_invalid_parameter = error_word(0x16);
inline constexpr std::uint16_t err_currently_spooling = error_word(0x18);
inline constexpr std::uint16_t err_sharing_violation = error_word(0x1A);
inline constexpr std::uint16_t err_not_owner = error_word(0x1C);
inline constexpr std::uint16_t err_read_security = error_word(0x1D);
inline constexpr std::uint16_t err_write_security = error_word(0x1E);
inline constexpr std::uint16_t err_group_security = error_word(0x1F);
inline constexpr std::uint16_t err_security_file = error_word(0x20);
inline constexpr std::uint16_t err_spool_control = error_word(0x22);     // the spool state failed
inline constexpr std::uint16_t err_not_mounted = error_word(0x23);
inline constexpr std::uint16_t err_not_terminated = error_word(0x24);
inline constexpr std::uint16_t err_device_not_shared = error_word(0x25);  // 9Bh end of list: 25FFh
inline constexpr std::uint16_t err_file_not_found = error_word(0x27);
inline constexpr std::uint16_t err_no_more_files = error_word(0x28);
inline constexpr std::uint16_t err_internal = error_word(0x29);
inline constexpr std::uint16_t err_queue_full = error_word(0x2A);
inline constexpr std::uint16_t err_invalid_function = error_word(0x2B);
inline constexpr std::uint16_t err_path_not_found = error_word(0x2E);
inline constexpr std::uint16_t err_file_active = error_word(0x2F);
inline constexpr std::uint16_t err_dialect = error_word(0x34);           // peer speaks another version
inline constexpr std::uint16_t err_no_space = error_word(0x3D);          // no room for the print file
inline constexpr std::uint16_t err_name_not_found = error_word(0x3E);    // no such node on the LAN

}  // namespace platform::velna_errors
