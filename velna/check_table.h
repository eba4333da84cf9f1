// The entries of velna check's tables, one function each, in the order their lines are shown.
// An entry that does not apply to the node adds nothing.
#pragma once
#include <string>

#include "velna/check.h"

namespace velna {

using node_check_fn = check_lines (*)(const node_state& node);
using mount_check_fn = check_lines (*)(const node_state& node, const std::string& asker,
                                       const platform::velna_wire::operator_request& q);

struct node_check_entry {
    const char* name;
    node_check_fn run;
};

struct mount_check_entry {
    const char* name;
    mount_check_fn run;
};

// check_daemon.cpp
check_lines check_sockets(const node_state& node);
check_lines check_profile(const node_state& node);
check_lines check_clock(const node_state& node);
// check_keys.cpp
check_lines check_key_files(const node_state& node);
check_lines check_pins(const node_state& node);
// check_peers.cpp
check_lines check_peers(const node_state& node);
check_lines check_mounts(const node_state& node);
// check_spool.cpp
check_lines check_printers(const node_state& node);
check_lines check_spool_dir(const node_state& node);
check_lines check_spool_database(const node_state& node);
check_lines check_mounted_printer(const node_state& node, const std::string& asker,
                                  const platform::velna_wire::operator_request& q);

// Helpers the entries share.
check_line ok_line(std::string what, std::string detail);
check_line warn_line(std::string what, std::string detail, std::string fix);
check_line fail_line(std::string what, std::string detail, std::string fix);
// "mode 0600"
std::string mode_text(unsigned mode);

}  // namespace velna
