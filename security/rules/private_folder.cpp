#include "security/rules/private_folder.h"

#include <cstring>

#include "platform/dos/dos_path_name.h"
#include "platform/link/velna_errors.h"
#include "platform/link/velna_wire_rules.h"
#include "security/rules/access_decision.h"

namespace security {

namespace {

// The user's name as the name of a directory, or "" when DOS would read it as another name
// or refuse it.
std::string folder_name(std::string_view user) {
    std::string name(user);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (char c : name)
        if (static_cast<unsigned char>(c) <= 0x20 || std::strchr("\"*+,./:;<=>?[\\]|", c))
            return {};
    return platform::dos_component(name) == name ? name : std::string();
}

}  // namespace

private_folder private_folder_of(const rule_set& rules, const platform::real_name& name,
                                 std::string_view user) {
    private_folder out;
    if (name.error != 0 || name.directory || !why_unruled(name).empty()) return out;
    platform::dos_path_name path;
    if (platform::read_dos_path(name.dos_path, rules.first_share, {}, path) < 0 ||
        path.components.empty())
        return out;
    if (governing_record_of(rules, name.dos_path).attribute !=
        platform::velna_wire::sharing::private_folder)
        return out;
    const std::string mine = folder_name(user);
    if (mine.empty()) return out.error = platform::velna_errors::err_path_not_found, out;
    const std::string leaf = path.components.back();
    path.components.pop_back();
    if (!path.components.empty() && path.components.back() == mine) return out;
    path.components.push_back(mine);
    path.directory = true;
    out.folder = path.text();
    out.path = out.folder + leaf;
    return out;
}

}  // namespace security
