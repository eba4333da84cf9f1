// F2 and F6 at the main menu: page through the open file's records, and in Modify change or
// delete the record on the screen.
#pragma once
#include "security/program.h"

namespace security {

// Opens the file first when none is open. Leaves p.state 0 (back to the main menu) or 2 (F4).
void view_records(vnsecu& p, bool modify);

}  // namespace security
