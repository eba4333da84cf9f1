#include "platform/dos/dosattrib_value.h"

#include <cstdio>
#include <cstdlib>

namespace platform::dos_detail {

namespace {

constexpr std::uint32_t valid_attrib_flag = 0x1;  // first bit of the valid flags (versions 3 to 5)
constexpr std::uint16_t compat_version = 0xFFFF;

// Where the attribute field sits in each version's info record, and whether valid flags
// precede it. 1: attrib first; 2: flags, attrib; 3 to 5: valid flags, attrib; FFFFh: attrib.
struct layout {
    std::size_t attrib_at;
    bool has_valid_flags;
};

std::optional<layout> layout_of(std::uint16_t version) {
    switch (version) {
        case 1: return layout{0, false};
        case 2: return layout{4, false};
        case 3: case 4: case 5: return layout{4, true};
        case compat_version: return layout{0, false};
        default: return std::nullopt;
    }
}

std::size_t align(std::size_t at, std::size_t to) { return (at + to - 1) / to * to; }

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::optional<std::uint32_t> hex_value(const std::string& s) {
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str() + 2, &end, 16);
    if (end == s.c_str() + 2) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<dosattrib_value> parse_dosattrib(std::span<const std::uint8_t> bytes) {
    std::size_t nul = 0;
    while (nul < bytes.size() && bytes[nul] != 0) ++nul;
    std::string hex(bytes.begin(), bytes.begin() + static_cast<long>(nul));
    if (nul == bytes.size()) {
        auto v = hex_value(hex);
        if (!v) return std::nullopt;
        return dosattrib_value{false, *v, {}, 0, {}};
    }
    // A binary part we cannot read: what the hex string says, as a text value would.
    auto hex_only = [&]() -> std::optional<dosattrib_value> {
        auto v = hex_value(hex);
        if (!v) return std::nullopt;
        return dosattrib_value{false, *v, {}, 0, {}};
    };
    std::size_t at = align(nul + 1, 2);
    if (at + 4 > bytes.size()) return hex_only();
    std::uint16_t version = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    std::uint16_t level = static_cast<std::uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
    auto l = layout_of(version);
    std::size_t info_at = align(at + 4, 4);
    if (!l || level != version || info_at + l->attrib_at + 4 > bytes.size()) return hex_only();
    dosattrib_value v{true, u32(bytes, info_at + l->attrib_at), hex, version,
                      std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(info_at), bytes.end())};
    // A record whose attribute field is not marked valid: the hex string's value, if any.
    if (l->has_valid_flags && (u32(bytes, info_at) & valid_attrib_flag) == 0) v.attrib = hex_value(hex).value_or(0);
    return v;
}

std::vector<std::uint8_t> encode_dosattrib(const dosattrib_value& v) {
    char text[16];
    int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(v.attrib));
    if (!v.binary) return std::vector<std::uint8_t>(text, text + n);
    auto l = layout_of(v.version);
    std::vector<std::uint8_t> out;
    // The hex string is kept where the value had one, and then tells the new attributes.
    if (!v.hex.empty()) out.assign(text, text + n);
    out.push_back(0);
    out.resize(align(out.size(), 2), 0);
    put_u16(out, v.version);
    put_u16(out, v.version);
    out.resize(align(out.size(), 4), 0);
    std::size_t info_at = out.size();
    out.insert(out.end(), v.info.begin(), v.info.end());
    if (l && info_at + l->attrib_at + 4 <= out.size()) {
        put_u32(out, info_at + l->attrib_at, v.attrib);
        if (l->has_valid_flags) put_u32(out, info_at, u32(out, info_at) | valid_attrib_flag);
    }
    return out;
}

}  // namespace platform::dos_detail
