#include "velna/print/print_routes.h"

namespace velna {

bool route_of(const profile& p, int lpt, print_route& out) {
    if (auto m = p.mounts.find(lpt); m != p.mounts.end()) {
        out.local = m->second.node == p.node_id;
        out.node = m->second.node;
        out.lpt = m->second.remote_lpt;
        return !out.local || p.printers.count(out.lpt);
    }
    if (p.superstation && p.printers.count(lpt)) {
        out = {true, p.node_id, lpt};
        return true;
    }
    return false;
}

std::vector<int> own_printer_ports(const profile& p) {
    std::vector<int> ports;
    if (!p.superstation) return ports;
    for (const auto& [lpt, sink] : p.printers)
        if (!p.mounts.count(lpt)) ports.push_back(lpt);
    return ports;
}

namespace {

std::uint8_t lpt_mask(std::uint8_t code) {
    if (code == 0 || code == 6) return 0x0F;
    if (code == 5) return 0x07;
    return 0xFF;
}

}  // namespace

int block_lpt(const std::vector<std::uint8_t>& block) {
    return block[15] & lpt_mask(block[0]);
}

void set_block_lpt(std::vector<std::uint8_t>& block, int lpt) {
    std::uint8_t mask = lpt_mask(block[0]);
    block[15] = static_cast<std::uint8_t>((block[15] & ~mask) | (lpt & mask));
}

}  // namespace velna
