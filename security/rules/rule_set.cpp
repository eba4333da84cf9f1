// The index of path records: each spec read once, as DOS reads a path, when the file is loaded.
#include "security/rules/rule_set.h"

#include "platform/dos/dos_path_name.h"
#include "security/rules/rule_keys.h"

namespace security {
namespace {

void index_kind(const std::vector<path_rule>& rules, bool directories, char first_share,
                path_index& index) {
    index.clear();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        platform::dos_path_name name;
        if (platform::read_dos_path(shown_text(rules[i].record.spec), first_share, {}, name) < 0)
            continue;
        // A directory's spec ends in '\'; one whose record lacks it is read as if it had it.
        if (directories) name.directory = true;
        index.emplace(name.text(), i);  // the first in the file stays
    }
}

}  // namespace

void index_paths(rule_set& rules, char first_share) {
    rules.first_share = first_share;
    index_kind(rules.files, false, first_share, rules.file_paths);
    index_kind(rules.directories, true, first_share, rules.directory_paths);
}

}  // namespace security
