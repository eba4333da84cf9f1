// Everything one velnad knows, set up at start and only read afterwards, so the connection
// threads can share it without locks.
#pragma once
#include "platform/dos/clock.h"
#include "velna/key.h"
#include "velna/profile.h"

namespace velna {

struct node_state {
    profile prof;
    lan_key key;               // meaningful only when prof.key_file is set
    platform::dos_clock clock;  // the node's own clock, as VN_CLOCK

    explicit node_state(profile p) : prof(std::move(p)), clock(prof.clock) {}
};

}  // namespace velna
