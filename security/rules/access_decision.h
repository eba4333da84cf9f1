// Whether a user may open a file at this superstation for reading or writing, and by which
// record: the file record whose spec is the path, else the deepest directory record whose spec
// the path starts with (at a '\'), else the default record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "security/rules/login_decision.h"
#include "security/rules/rule_set.h"

namespace security {

enum class access_mode { read, write };

// The record that governs a path, as the decision and its explanation use it.
struct governing_record {
    enum class source { file, directory, default_record } kind = source::default_record;
    long offset = 0;          // in the file; 0 for the default record (in the header)
    std::string spec;         // as stored, up to its NUL; empty for the default record
    std::uint8_t attribute = 0;
    std::uint8_t read_security = 0;
    std::uint8_t write_security = 0;
    std::uint8_t groups = 0;
    std::uint8_t lock_timeout = 0;
    std::string owner;        // without its blanks; empty when the record names none
};

// dos_path as the superstation sees it (drive letter, '\'); one without a drive is on
// first_share. Case does not matter.
governing_record governing_record_of(const rule_set& rules, std::string_view dos_path, char first_share);

// The record's checks in their order: owner (err_not_owner), groups (err_group_security), then
// the read or write level (err_read_security, err_write_security). 0 when access is granted.
std::uint16_t access_error(const governing_record& record, std::string_view user,
                           const user_rights& rights, access_mode mode);

struct access_decision {
    std::uint16_t error = 0;
    governing_record record;
    bool allowed() const { return error == 0; }
};

access_decision decide_access(const rule_set& rules, std::string_view dos_path, char first_share,
                              std::string_view user, const user_rights& rights, access_mode mode);

}  // namespace security
