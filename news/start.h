// What VNNEWS checks before its screen is set up: VELNA, the argument and the news directory.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "network/net.h"
#include "news/program.h"
#include "platform/dos/dos.h"

namespace news {

// Writes a failure to out and returns its exit status; 0 with start filled in to go on.
// beep sounds for a missing VELNA.
int check_start(const std::vector<std::string>& args, network::net_state& net,
                platform::dos_services& dos, std::ostream& out, const std::function<void()>& beep,
                start_info& start);

}  // namespace news
