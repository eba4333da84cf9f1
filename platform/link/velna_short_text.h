// A short text on the wire: a length byte, then that many printable ASCII characters.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/link/velna_bytes.h"

namespace platform::velna_bytes {

inline bool printable_text(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

inline void put_short_text(writer& w, std::string_view s) {
    w.u8(static_cast<std::uint8_t>(s.size()));
    for (char c : s) w.u8(static_cast<std::uint8_t>(c));
}

// At most limit characters, and at least one unless it may be empty.
inline bool get_short_text(reader& r, std::string& s, std::size_t limit, bool may_be_empty) {
    std::size_t n = r.u8();
    auto b = r.bytes(n);
    s.assign(b.begin(), b.end());
    return r.ok() && n <= limit && (may_be_empty || n > 0) && printable_text(s);
}

}  // namespace platform::velna_bytes
