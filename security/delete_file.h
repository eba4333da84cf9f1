// F8 at the main menu: a security file removed after its password has been verified.
#pragma once
#include "security/program.h"

namespace security {

// Leaves p.state 0, or 2 after F4 at a prompt; no file is open afterwards.
void delete_security_file(vnsecu& p);

}  // namespace security
