// The answer to "who may open this, and why": the read and write decisions for a user and a
// path, the record that governs what the path names, and where the user's level and groups
// come from.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "security/rules/rule_set.h"

namespace security {

// Lines ending in '\n':
//   read: yes
//   write: no (1EH WRITE SEC NOT PASSED)
//   link: C:\PUB\PAY.TXT leads to C:\PAY\MAY.TXT   (only when a link on the way was followed)
//   record: directory C:\PAY\            ("record: default record" without one)
//   levels: read 0, write 50
//   groups: 1,3                          ("none": the record belongs to no group)
//   owner: none
//   attribute: 6 DOS file sharing
//   code 6: DOS file sharing: one writer, or any number of readers   (what the code does here)
//   user: CLERK, level 10, groups 1, from its password record   (or "from the default record")
// When no record may rule what the path names, "record: none (why)" stands for the record's
// lines. No password or node is checked: these are the rights of the user once logged in.
// Where code 5 sends the file to the user's own subdirectory, the decisions and the record are
// those of the file there ("code 5: opened as C:\PRIV\CLERK\NOTE.TXT"); resolve says what
// that path names, as the shares would once the subdirectory is made.
using name_resolver = std::function<platform::real_name(const std::string& dos_path)>;
std::string explain_rights(const rule_set& rules, std::string_view user,
                           const platform::real_name& name, const name_resolver& resolve = {});
// The same for a path taken as given.
std::string explain_rights(const rule_set& rules, std::string_view user, std::string_view dos_path);

}  // namespace security
