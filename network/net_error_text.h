// The texts of VELNA's network error codes, shown to the user exactly as stored.
#pragma once
#include <string_view>

namespace network {

// Codes 00h to 42h have their own text; every other code (negative ones too) is
// "UNKNOWN INTERNAL SYSTEM ERROR".
std::string_view net_error_text(int code);

}  // namespace network
