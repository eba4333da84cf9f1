// Attribute 5, "Force to private subdirectory": a file that such a record rules is opened,
// created, deleted and renamed in its user's own subdirectory of the file's directory, named as
// the user logs in: CLERK's C:\PRIV\NOTE.TXT is C:\PRIV\CLERK\NOTE.TXT. A file already in the
// user's own subdirectory stays where it is, so each user reaches only their own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "security/rules/rule_set.h"

namespace security {

struct private_folder {
    // err_path_not_found when the user's name is none a DOS directory can have.
    std::uint16_t error = 0;
    std::string folder;  // "C:\PRIV\CLERK\"; "" when the file stays where it is
    std::string path;    // "C:\PRIV\CLERK\NOTE.TXT"
    bool sent() const { return !path.empty(); }
};

// Where what name really names (as the shares resolved it) is opened for user.
private_folder private_folder_of(const rule_set& rules, const platform::real_name& name,
                                 std::string_view user);

}  // namespace security
