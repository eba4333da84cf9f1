// F3 everywhere: the help topics, paged 14 lines at a time in the work area.
#pragma once
#include "security/program.h"

namespace security {

namespace help_topic {
inline constexpr int main_menu = 1;
inline constexpr int define = 2;
inline constexpr int view = 3;
inline constexpr int modify = 4;
inline constexpr int data_entry = 5;
}  // namespace help_topic

// Shows the topic and leaves p.state 3; the caller redraws its own screen.
void show_help(vnsecu& p, int topic);

}  // namespace security
