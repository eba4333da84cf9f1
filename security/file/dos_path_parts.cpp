#include "security/file/dos_path_parts.h"

namespace security {

char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_dos_separator(char c) { return c == '\\' || c == '/'; }

void append_dos_components(std::vector<std::string>& components, std::string_view path) {
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = i;
        while (j < path.size() && !is_dos_separator(path[j])) ++j;
        std::string_view component = path.substr(i, j - i);
        // "NAME." is "NAME"; "." and ".." keep their dots.
        if (component.find_first_not_of('.') != std::string_view::npos)
            while (component.back() == '.') component.remove_suffix(1);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            std::string name;
            for (char c : component) name += dos_upper(c);
            components.push_back(std::move(name));
        }
        i = j + 1;
    }
}

}  // namespace security
