// Puts a changed security file into its stored order: header with section offsets, then the live
// file, directory and password records, each kind in descending key order.
#pragma once
#include "security/program.h"

namespace security {

// Sorts the open file (p.open_handle) and leaves it positioned at its end. False when the sort
// could not be done; the failure has been shown and a key read, and the file is as it was.
bool sort_security_file(vnsecu& p);

}  // namespace security
