// One stored spool file as a line of text: the user's own files, or every user's with owner.
#pragma once
#include <string>

#include "spool/list_entries.h"

namespace spool {

std::string spool_file_line(const spool_file_entry& e, bool all_users);

}  // namespace spool
