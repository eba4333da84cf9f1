/*
 * Passes a block fetch to the network layer and hands back its result.
 */
#include "spool/velna_calls.h"

namespace spool {

int network_calls::get_block(std::span<std::uint8_t> dest) {
    const std::array<std::uint8_t, 1> req{0};
    return network::net_get_block(net_, req, dest);
}

}  // namespace spool
