// What several of the library's tests share: the calendar folder and the three date styles.
#pragma once
#include <string>

#include "console/console.h"

namespace cal::fixture {

inline const std::string dir = "C:\\calendar";
inline const console::console_config us{};
inline const console::console_config europe{'e', 'e', '.'};
inline const console::console_config iso{'s', 's', '-'};

}  // namespace cal::fixture
