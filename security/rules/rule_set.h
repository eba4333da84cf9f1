// A security file as the superstation applies it: the header with its default record and every
// live record, each kind in file order with the offset it was read at.
#pragma once
#include <string>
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

// Records of one kind with the same key (user name, or spec) may stand more than once in a file
// that has not been sorted yet; the first in the file is the one that applies, as the sort keeps
// the first and leaves only deleted copies of it.
struct rule_set {
    std::string file;  // the host path it was read from
    sec_header header;
    std::vector<path_rule> files;
    std::vector<path_rule> directories;
    std::vector<login_rule> passwords;
};

}  // namespace security
