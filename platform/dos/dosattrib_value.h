// The value of the extended attribute user.DOSATTRIB in both forms found on disk: the text
// "0x%x", and the binary form a Samba server writes (a hex string that newer versions leave
// empty, then version, the same number again as the union's switch, and that version's info
// record, little-endian, aligned as NDR aligns). Only the attribute field is ours; the other
// fields (times, sizes, flags) are kept byte for byte.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::dos_detail {

struct dosattrib_value {
    bool binary = false;
    std::uint32_t attrib = 0;     // FILE_ATTRIBUTE_* bits: the DOS byte and above it Windows' own
    // The binary form as read, for writing it back with a new attrib.
    std::string hex;              // the leading hex string, without its NUL
    std::uint16_t version = 0;
    std::vector<std::uint8_t> info;  // the info record from its aligned start to the end
};

// Nothing when the value is neither form, or is Samba's form of a version we cannot read.
std::optional<dosattrib_value> parse_dosattrib(std::span<const std::uint8_t> bytes);

// The binary value with attrib in the place of its attribute field (and that field marked
// valid where the version has valid flags); the text form for a text value.
std::vector<std::uint8_t> encode_dosattrib(const dosattrib_value& v);

}  // namespace platform::dos_detail
