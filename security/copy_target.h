// Whether a copy's target path names its source: both paths made full DOS paths the way DOS
// reads them (drive, current directory, "." and "..", case, trailing dots).
#pragma once
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace security {

// "C:\DIR\NAME.EXT" for a path as typed; empty when its drive does not exist.
std::string full_dos_path(const platform::dos_services& dos, std::string_view path);
bool names_same_file(platform::dos_services& dos, std::string_view a, std::string_view b);

}  // namespace security
