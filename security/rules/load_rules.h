// Reads a security file from the host into a rule set, through the DOS layer's coded read and
// the same scan VNSECU walks a file with: from offset 34, every live record in file order, so a
// file VNSECU has not sorted yet (records after the header, section offsets 0) reads as it does.
#pragma once
#include <string>

#include "security/rules/rule_set.h"

namespace security {

enum class load_failure {
    none,
    missing,            // no such file or folder
    in_use,             // open for writing elsewhere (VNSECU has it open): try again later
    unreadable,         // any other refusal to open or read it
    not_security_file,  // too short for a header, or no signature
    torn,               // its end is not where a reader's walk ends
    damaged,            // bytes inside it that no reader takes for a record
};

struct loaded_rules {
    load_failure failure = load_failure::none;
    std::string message;  // why it was refused, naming the file; empty when it was read
    rule_set rules;
    bool ok() const { return failure == load_failure::none; }
};

// The folder of host_path is the root of a drive of its own for the read; the file is open for
// reading only while it is read, so it is never read while VNSECU writes it. The path records
// are indexed with first_share as the drive of a spec that names none.
loaded_rules load_rule_set(const std::string& host_path, char first_share);

}  // namespace security
