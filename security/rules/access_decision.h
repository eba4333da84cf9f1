// Whether a user may open a file at this superstation for reading or writing, and by which
// record: the file record whose spec is the path, else the deepest directory record whose spec
// the path starts with (at a '\'), else the default record. The path decided on is what the
// name really names in the shares (platform::real_name): a name the shares cannot resolve, a
// link out of them, and a file of more than one name are refused before any record is asked.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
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

// dos_path as DOS reads it (drive letter, '\'); one without a drive is on the rules' first
// share. One that DOS reads as no path is ruled by the default record.
governing_record governing_record_of(const rule_set& rules, std::string_view dos_path);

// A DOS path taken for what it names, where there are no shares to resolve it in.
platform::real_name named_as_given(std::string_view dos_path, char first_share);

// Why no record may rule what name names, or "" when one may: the name could not be resolved
// in the shares, a link on the way leads out of them or to a name DOS cannot name, or the file
// has more than one name (one name's record cannot be known to rule the others). The error
// word it is refused with in unruled_error: the N request's word for the DOS error it met.
std::string why_unruled(const platform::real_name& name);
std::uint16_t unruled_error(const platform::real_name& name);

// The record's checks in their order: owner (err_not_owner), groups (err_group_security), then
// the read or write level (err_read_security, err_write_security). 0 when access is granted. A
// record of attribute 9 ("Shared with no security rules") checks none of them.
std::uint16_t access_error(const governing_record& record, std::string_view user,
                           const user_rights& rights, access_mode mode);

struct access_decision {
    std::uint16_t error = 0;
    bool ruled = false;  // a record was asked; else error is unruled_error
    governing_record record;
    bool allowed() const { return error == 0; }
};

access_decision decide_access(const rule_set& rules, const platform::real_name& name,
                              std::string_view user, const user_rights& rights, access_mode mode);
// The same for a path taken as given.
access_decision decide_access(const rule_set& rules, std::string_view dos_path,
                              std::string_view user, const user_rights& rights, access_mode mode);

}  // namespace security
