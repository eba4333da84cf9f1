#include "security/copy_target.h"

#include <vector>

#include "security/file/dos_path_parts.h"

namespace security {

std::string full_dos_path(const platform::dos_services& dos, std::string_view path) {
    char drive = dos.current_drive();
    if (path.size() >= 2 && path[1] == ':') {
        drive = dos_upper(path[0]);
        path.remove_prefix(2);
    }
    if (!dos.drive_exists(drive)) return {};
    std::vector<std::string> comps;
    if (path.empty() || !is_dos_separator(path[0]))
        append_dos_components(comps, dos.current_directory(drive));
    append_dos_components(comps, path);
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
