// F7 at the main menu: the report of the open security file on the printer.
#pragma once
#include "security/program.h"

namespace security {

// Opens the file first when none is open. Leaves p.state 0 or 2 (F4 at the prompt).
void print_security_file(vnsecu& p);

}  // namespace security
