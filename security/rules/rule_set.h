// A security file as the superstation applies it: the header with its default record and every
// live record, each kind in file order with the offset it was read at, and the index of the
// file and directory records by the path each rules.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "security/file/security_file.h"

namespace security {

struct path_rule {
    long offset = 0;
    file_record record;
};

struct login_rule {
    long offset = 0;
    password_record record;
};

// Hashes a path as a string or as a view of one, so a prefix of a path is looked up in place.
struct path_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using path_index = std::unordered_map<std::string, std::size_t, path_hash, std::equal_to<>>;

// Records of one kind with the same key (user name, or spec) may stand more than once in a file
// that has not been sorted yet; the first in the file is the one that applies, as the sort keeps
// the first and leaves only deleted copies of it.
struct rule_set {
    std::string file;  // the host path it was read from
    sec_header header;
    std::vector<path_rule> files;
    std::vector<path_rule> directories;
    std::vector<login_rule> passwords;

    // Built by index_paths: the position in files (directories) of the record that rules each
    // path, keyed by the path as DOS reads it ("C:\PAY\BOSS.DAT"; "C:\PAY\" for a directory);
    // a spec without a drive is on first_share. A spec that DOS reads as no path rules nothing.
    char first_share = 'C';
    path_index file_paths;
    path_index directory_paths;
};

// Indexes the file and directory records of rules, as a decision looks them up.
void index_paths(rule_set& rules, char first_share);

}  // namespace security
