// velnad's life: start from a profile, serve until SIGTERM or SIGINT, clean up.
#pragma once
#include <string>

namespace velna {

// Exit status: 0 after a clean stop, 2 for a refused profile or key, 1 when the sockets
// cannot be set up.
int run_node(const std::string& profile_path);

}  // namespace velna
