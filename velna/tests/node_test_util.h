// Asking a running node through its local socket, as a program would.
#pragma once
#include <string>
#include <vector>

#include "platform/link/velna_link.h"
#include "platform/link/velna_wire.h"

namespace velna::test_util {

struct status_reply {
    bool ok = false;
    std::uint16_t ax = 0;
    std::vector<std::uint8_t> block;
};

inline status_reply node_status(const std::string& socket, const std::string& id) {
    platform::velna_link link(socket);
    std::vector<std::uint8_t> field(platform::velna_wire::node_field_size, ' ');
    field[15] = 0;
    for (std::size_t i = 0; i < id.size() && i < 15; ++i) field[i] = static_cast<std::uint8_t>(id[i]);
    platform::velna_wire::registers regs;
    regs.ax = 0x8200;
    auto a = link.call(regs, field);
    return {!a.carry, a.regs.ax, a.out};
}

}  // namespace velna::test_util
