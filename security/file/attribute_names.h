// The names of the sharing attribute codes 0 to 9 that file, directory and default records hold,
// as VNSECU's help shows them and the rights explanation prints them.
#pragma once
#include <array>
#include <string_view>

namespace security {

inline constexpr std::array<std::string_view, 10> attribute_names{{
    "Private",
    "Permissive with free on user close",
    "Shared Implicit record locking",
    "Shared Explicit record locking",
    "Shared Exclusive Update",
    "Force to private subdirectory",
    "DOS file sharing",
    "Permissive with free on all closes",
    "Reserved",
    "Shared with no security rules",
}};

}  // namespace security
