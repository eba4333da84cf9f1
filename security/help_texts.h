// The texts of the help topics.
#pragma once
#include <span>
#include <string_view>

namespace security {

struct help_text {
    std::string_view title;
    std::span<const std::string_view> lines;
};

// Topics 1 (main menu), 2 (definition menu), 3 (View), 4 (Modify), 5 (entry fields); any
// other number has no title and no lines.
help_text help_text_of(int topic);

}  // namespace security
