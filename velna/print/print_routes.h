// Where a printer port of this node prints: at a superstation that [mounts] names, or on this
// superstation's own printer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "velna/node/node_state.h"

namespace velna {

struct print_route {
    bool local = false;  // this node's own engine
    std::string node;    // the superstation (this node when local)
    int lpt = 1;         // its port
};

// false when the port is neither mounted nor an own printer of this superstation.
bool route_of(const profile& p, int lpt, print_route& out);

// This superstation's own printer ports that no mount takes over: its operator's devices.
std::vector<int> own_printer_ports(const profile& p);

// The LPT number a request block names, by its subfunction: codes 0 and 6 carry 16 x the
// drive above it, code 5 the all-users bit 8.
int block_lpt(const std::vector<std::uint8_t>& block);
void set_block_lpt(std::vector<std::uint8_t>& block, int lpt);

}  // namespace velna
