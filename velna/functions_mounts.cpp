// 9Ch, 9Bh and the DOS redirection list: this node's ports printing at superstations.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/link/velna_errors.h"
#include "velna/functions.h"
#include "velna/print/print_routes.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

// The superstations this node prints at, in the order of its ports; a superstation's own
// printers that no mount takes over make it one of them.
std::vector<std::string> mounted_nodes(const profile& p) {
    std::vector<std::string> nodes;
    for (const auto& [lpt, m] : p.mounts)
        if (std::find(nodes.begin(), nodes.end(), m.node) == nodes.end()) nodes.push_back(m.node);
    if (!own_printer_ports(p).empty() &&
        std::find(nodes.begin(), nodes.end(), p.node_id) == nodes.end())
        nodes.push_back(p.node_id);
    return nodes;
}

// This node's ports that print at node id: (own LPT, that node's LPT).
std::vector<std::pair<int, int>> devices_at(const profile& p, const std::string& id) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [lpt, m] : p.mounts)
        if (m.node == id) out.emplace_back(lpt, m.remote_lpt);
    if (id == p.node_id)
        for (int lpt : own_printer_ports(p)) out.emplace_back(lpt, lpt);
    std::sort(out.begin(), out.end());
    return out;
}

template <std::size_t N>
void put_text(std::array<char, N>& dest, const std::string& text) {
    dest.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), dest.begin());
}

}  // namespace

void fn_list_nodes(const node_state& node, const vw::call_request& c, vw::call_answer& a) {
    auto nodes = mounted_nodes(node.prof);
    if (c.regs.bx >= nodes.size()) return fail(a, err_item_not_found);
    const std::string& id = nodes[c.regs.bx];
    for (std::size_t i = 0; i < vw::node_id_size; ++i)
        a.out[i] = i < id.size() ? static_cast<std::uint8_t>(id[i]) : ' ';
    a.carry = false;
    a.regs.ax = 0;
}

void fn_list_devices(const node_state& node, const vw::call_request& c, vw::call_answer& a) {
    std::string id(c.in.begin(), c.in.begin() + vw::node_id_size);
    if (auto nul = id.find('\0'); nul != std::string::npos) id.resize(nul);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    auto devices = devices_at(node.prof, id);
    if (c.regs.bx >= devices.size()) return fail(a, err_device_not_shared);  // 25FFh: end of the list
    auto [lpt, remote] = devices[c.regs.bx];
    // AH: this node's LPT digit; AL: the superstation's.
    a.regs.ax = static_cast<std::uint16_t>(('0' + lpt) << 8 | ('0' + remote));
    a.carry = false;
}

vw::redirection_answer redirection_entry(const node_state& node, std::uint16_t index) {
    vw::redirection_answer a;
    std::size_t i = 0;
    for (const auto& [lpt, m] : node.prof.mounts) {
        if (i++ != index) continue;
        a.device_type = 3;  // printer
        put_text(a.local, "LPT" + std::to_string(lpt));
        put_text(a.network, "\\\\" + m.node + "\\LPT" + std::to_string(m.remote_lpt));
        return a;
    }
    a.carry = true;
    a.error = 18;  // no more files
    return a;
}

}  // namespace velna
