// The one form in which names, passwords and node IDs are compared with what the records hold:
// upper case (ASCII letters, as VNSECU's editor upper-cases them), fixed texts blank-filled to
// their width. Paths are read as DOS reads them (platform/dos/dos_path_name.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace security {

// Upper case, blank-filled to width; nothing when the text is longer, so that a longer text
// never matches a record by its cut-off start.
std::optional<std::string> fixed_key(std::string_view text, std::size_t width);

// A stored field in the same form: the bytes behind its first NUL ignored, the NUL and the rest
// blanks.
std::string stored_key(std::span<const std::uint8_t> field);

// A stored text up to its first NUL without its trailing blanks, as it is shown.
std::string shown_text(std::span<const std::uint8_t> field);

}  // namespace security
