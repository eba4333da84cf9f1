// File names in directory-entry form: 8 name and 3 extension characters, blank padded.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace spool {

using fcb_text = std::array<char, 11>;

// The name as typed into directory-entry form; it is not upper-cased here.
fcb_text fcb_name(std::string_view name);

// The 12-character display form: name, "." (or a blank for no extension), extension.
std::string fcb_to_text(const fcb_text& fcb);

}  // namespace spool
