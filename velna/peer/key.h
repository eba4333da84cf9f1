// The LAN key: any text in a file, hashed to the 32 bytes that prove membership of the LAN.
// The key is never built in, never logged and never sent.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velna {

struct lan_key {
    std::array<std::uint8_t, 32> bytes{};
    lan_key() = default;
    ~lan_key();
    lan_key(const lan_key&) = default;
    lan_key& operator=(const lan_key&) = default;
};

// 32 fresh random bytes as hex text, in a new file of mode 0600; an existing file is kept.
bool write_new_key(const std::string& path, std::string& error);
inline constexpr std::size_t min_key_bytes = 32;

// A key file that cannot be read, is readable by group or others, or holds fewer than
// min_key_bytes bytes is refused, naming it.
bool load_key(const std::string& path, lan_key& key, std::string& error);

}  // namespace velna
