// The lines of the printed security report, '\n' ending each line as the program writes them.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "security/file/security_file.h"

namespace security {

std::string report_title();
std::string report_default(const default_record& d);
// A live file, directory or password record by its kind; any other kind prints nothing.
std::string report_record(std::span<const std::uint8_t> record);
// The digits of a group mask's groups in ascending order, "0" for none: 05h gives "13".
std::string report_groups(std::uint8_t mask);

}  // namespace security
