// F9 at the main menu: a security file copied to a new file under a new password.
#pragma once
#include "security/program.h"

namespace security {

// Leaves p.state 0, or 2 after F4 at a prompt; no file is open afterwards.
void copy_security_file(vnsecu& p);

}  // namespace security
