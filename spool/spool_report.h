// The report of stored spool files that command-line request R prints.
#pragma once
#include <string>
#include <vector>

#include "spool/list_entries.h"

namespace spool {

struct vnspool;

// Heading with the user, the LPT's superstation and the node's date, then one line per file;
// every line ends with the host's line end (LF).
std::string spool_report(vnspool& s, int lpt, const std::vector<spool_file_entry>& files);

}  // namespace spool
