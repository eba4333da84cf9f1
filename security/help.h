// F3 everywhere: the help topics, paged 14 lines at a time in the work area.
#pragma once
#include "security/help_texts.h"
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
// The same for any text: F3 turns the page, any other key leaves.
void page_help(vnsecu& p, help_text text);

}  // namespace security
