// The two list fetches: the spool request block sent again and again as its own reply area,
// until VELNA says the list is over.
#pragma once
#include <vector>

#include "spool/list_entries.h"

namespace spool {

struct vnspool;

// Code 8: the print queue of an LPT. 0 or the error of the first refused request (the list
// then empty).
int fetch_queue_list(vnspool& s, int lpt, std::vector<queue_entry>& out);
// Code 5: the stored spool files (every user's when s.all_users), non-spooled entries dropped.
int fetch_spool_files(vnspool& s, int lpt, std::vector<spool_file_entry>& out);

}  // namespace spool
