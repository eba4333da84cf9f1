// velnad's life: start from a profile, serve until SIGTERM or SIGINT, clean up.
#pragma once
#include <string>

namespace velna {

// Exit status: 0 after a clean stop, 2 for a refused profile or key (or a spool folder whose
// data the spool database does not know), 1 when the sockets cannot be set up. adopt_spool keeps
// such data as stored files of their users instead.
int run_node(const std::string& profile_path, bool adopt_spool = false);

}  // namespace velna
