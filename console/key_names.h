// A readable name for a BIOS key word: "F1", "Shift-Tab", "Ctrl-C", "'a'".
#pragma once
#include <cstdint>
#include <string>

namespace console {

std::string key_name(std::uint16_t key);

}  // namespace console
