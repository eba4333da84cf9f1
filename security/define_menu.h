// F1 at the main menu: the definition menu and the record loops that append records.
#pragma once
#include "security/program.h"

namespace security {

// Opens or creates the file first when none is open. Leaves p.state 0 (back to the main menu)
// or 2 (F4).
void define_records(vnsecu& p);

}  // namespace security
