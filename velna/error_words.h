// Error words as VELNA answers them: the network error code in the high byte.
#pragma once
#include <cstdint>

namespace velna {

constexpr std::uint16_t error_word(std::uint8_t code) {
    return static_cast<std::uint16_t>((code << 8) | 0xFF);
}

inline constexpr std::uint16_t err_time_out = error_word(0x01);        // peer gave no answer
inline constexpr std::uint16_t err_network = error_word(0x02);         // peer broke the protocol
inline constexpr std::uint16_t err_login_security = error_word(0x07);  // peer failed the key proof
inline constexpr std::uint16_t err_not_server = error_word(0x10);      // spooling asked of a workstation
inline constexpr std::uint16_t err_item_not_found = error_word(0x13);  // 9Ch past its last node
inline constexpr std::uint16_t err_invalid_parameter = error_word(0x16);
inline constexpr std::uint16_t err_spool_control = error_word(0x22);   // a superstation without spool_dir
inline constexpr std::uint16_t err_not_mounted = error_word(0x23);
inline constexpr std::uint16_t err_device_not_shared = error_word(0x25);  // 9Bh end of list: 25FFh
inline constexpr std::uint16_t err_internal = error_word(0x29);
inline constexpr std::uint16_t err_invalid_function = error_word(0x2B);
inline constexpr std::uint16_t err_dialect = error_word(0x34);        // peer speaks another version
inline constexpr std::uint16_t err_name_not_found = error_word(0x3E);  // no such node on the LAN

}  // namespace velna
