// DOS paths read as DOS reads them, for comparing paths as text: upper case (ASCII letters),
// '/' as '\', "." and ".." resolved (".." at the root stays there), trailing dots of a name
// dropped, empty components ignored.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace security {

char dos_upper(char c);
bool is_dos_separator(char c);

// Resolves path's components (without its drive) onto components.
void append_dos_components(std::vector<std::string>& components, std::string_view path);

}  // namespace security
