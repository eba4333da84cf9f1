#include "security/copy_target.h"

#include <vector>

namespace security {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void push_components(std::vector<std::string>& out, std::string_view path) {
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        std::string_view comp = path.substr(i, j - i);
        if (comp.find_first_not_of('.') != std::string_view::npos)
            while (comp.back() == '.') comp.remove_suffix(1);
        if (comp == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!comp.empty() && comp != ".") {
            std::string c;
            for (char ch : comp) c += upper(ch);
            out.push_back(c);
        }
        i = j + 1;
    }
}

}  // namespace

std::string full_dos_path(const platform::dos_services& dos, std::string_view path) {
    char drive = dos.current_drive();
    if (path.size() >= 2 && path[1] == ':') {
        drive = upper(path[0]);
        path.remove_prefix(2);
    }
    if (!dos.drive_exists(drive)) return {};
    std::vector<std::string> comps;
    if (path.empty() || !is_separator(path[0])) push_components(comps, dos.current_directory(drive));
    push_components(comps, path);
    std::string out(1, drive);
    out += ':';
    for (const auto& c : comps) out += "\\" + c;
    if (comps.empty()) out += '\\';
    return out;
}

// The spelling catches a target that does not exist yet; the file system catches the same file
// reached through another drive, a link or a case-insensitive match.
bool names_same_file(platform::dos_services& dos, std::string_view a, std::string_view b) {
    std::string fa = full_dos_path(dos, a);
    if (!fa.empty() && fa == full_dos_path(dos, b)) return true;
    return dos.same_file(a, b) == 1;
}

}  // namespace security
