// One job of a print queue as the queue screen shows it.
#pragma once
#include <string>

#include "spool/list_entries.h"

namespace spool {

inline constexpr std::size_t file_column_width = 12;

// The name the job goes by: a spooled file's display form, or the last part of a non-spooled
// file's path.
std::string job_display_name(const queue_entry& e);
// The name a request about the job is given: directory-entry form, or that path part.
std::string job_request_name(const queue_entry& e);

struct queue_line {
    std::string file;   // columns 0 to 11
    std::string rest;   // from column 13
    bool more = false;  // the full view cut a longer description: "+" in column 79
};

// position: the job's place in the queue, from 1.
queue_line format_queue_line(const queue_entry& e, int position, bool full_view);

}  // namespace spool
