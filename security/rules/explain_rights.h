// The answer to "who may open this, and why": the read and write decisions for a user and a
// path, the record that governs the path, and where the user's level and groups come from.
#pragma once
#include <string>
#include <string_view>

#include "security/rules/rule_set.h"

namespace security {

// Lines ending in '\n':
//   read: yes
//   write: no (1EH WRITE SEC NOT PASSED)
//   record: directory C:\PAY\            ("record: default record" without one)
//   levels: read 0, write 50
//   groups: 1,3                          ("none": the record belongs to no group)
//   owner: none
//   attribute: 6 DOS file sharing
//   user: CLERK, level 10, groups 1, from its password record   (or "from the default record")
// No password or node is checked: these are the rights of the user once logged in.
std::string explain_rights(const rule_set& rules, std::string_view user, std::string_view dos_path,
                           char first_share);

}  // namespace security
