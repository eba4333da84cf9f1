// The entries of velna check's tables, one function each, in the order their lines are shown.
// An entry that does not apply to the node adds nothing.
#pragma once
#include <string>
#include <vector>

#include "velna/check/check.h"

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
check_lines check_clock(const node_state& node);
// check_profile.cpp
check_lines check_profile(const node_state& node);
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

// check_security.cpp
check_lines check_security_file(const node_state& node);
// check_logins.cpp
check_lines check_logins(const node_state& node);
// check_drives.cpp
check_lines check_drives(const node_state& node);

// Helpers the entries share.
// One of the check's operator requests (check or probe, which only look) to the superstation
// id over a pooled connection: 0 and its answer, or the error word of the way there and why
// (check_peers.cpp).
std::uint16_t ask_operator_at(const node_state& node, const std::string& id,
                              const platform::velna_wire::operator_request& q,
                              platform::velna_wire::operator_answer& a, std::string& why);
// The line of what, when the superstation id could not be asked: its refusal of this node's
// login, or why it did not answer.
check_line unasked_line(const node_state& node, const std::string& what, const std::string& id,
                        std::uint16_t word, const std::string& why);
check_line ok_line(std::string what, std::string detail);
check_line warn_line(std::string what, std::string detail, std::string fix);
check_line fail_line(std::string what, std::string detail, std::string fix);
// The line, known by id (check.h).
check_line identified(std::string id, check_line line);
// "mode 0600"
std::string mode_text(unsigned mode);
// "a, b, c"
std::string joined(const std::vector<std::string>& items);

}  // namespace velna
