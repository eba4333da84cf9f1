/*
 * Works out which LPT ports lead to a node that answers, and rebuilds s.devices from nothing on
 * each call. Node names are gathered per port first from the redirection list and then from the
 * mount lists, so a mount replaces a redirection of the same port. Each named port is then asked
 * for its status, and those that answer are listed in ascending order in available. A port that
 * fails keeps its name in by_lpt but is not counted.
 */
#include "spool/spool_devices.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "spool/program.h"

namespace spool {

namespace {

constexpr std::uint8_t printer_type = 3;
constexpr std::size_t max_nodes = 100;
constexpr std::size_t max_pairs = 100;
constexpr std::size_t mask_at = 50;
constexpr std::size_t name_search_end = 17;  // last network-name place looked at for '\'

// The result has exactly node_name_size characters, cut or filled with blanks; spool_devices()
// relies on that when it copies the name by size.
std::string padded_node_name(std::string_view chars) {
    std::string name(chars.substr(0, std::min(chars.size(), node_name_size)));
    name.resize(node_name_size, ' ');
    return name;
}

// "\\NODE\..." gives NODE; the name is cut at the next '\', or at the end of the text.
std::string node_from_network_name(const redirection_entry& e) {
    std::string chars;
    // Starting at 2 skips the leading pair of backslashes, and stopping at 17 allows at most 16
    // characters before padding.
    for (std::size_t i = 2; i <= name_search_end && i < e.network.size(); ++i) {
        char c = e.network[i];
        if (c == '\\' || c == '\0') break;
        chars += c;
    }
    return padded_node_name(chars);
}

int lpt_of_local_name(const redirection_entry& e) {
    const auto& l = e.local;
    // The terminator must follow the digit, so "LPT2" gives 2 but "LPT2:" gives 0.
    if (l[0] == 'L' && l[1] == 'P' && l[2] == 'T' && l[3] >= '1' && l[3] <= '3' && l[4] == '\0')
        return l[3] - '0';
    return 0;
}

void names_from_redirections(vnspool& s) {
    // The counter is wider than the 16-bit index it passes: a 16-bit one would wrap from 65535 to
    // 0 and never end the loop.
    for (std::uint32_t index = 0; index <= std::numeric_limits<std::uint16_t>::max(); ++index) {
        redirection_entry e = s.calls.redirection(static_cast<std::uint16_t>(index));
        if (e.carry) break;
        if (e.device_type != printer_type) continue;
        if (int lpt = lpt_of_local_name(e)) s.devices.by_lpt[lpt].node_name = node_from_network_name(e);
    }
}

void names_from_mounts(vnspool& s) {
    std::vector<network::node_entry> nodes(max_nodes);
    int n = std::clamp(s.calls.list_nodes(nodes), 0, static_cast<int>(max_nodes));
    for (int k = 0; k < n; ++k) {
        std::array<std::uint8_t, 2 * max_pairs> pairs{};
        int count = s.calls.list_devices(nodes[k], pairs);
        // A negative count makes the loop below run zero times.
        count = std::min(count, static_cast<int>(max_pairs));
        for (int p = 0; p < count; ++p) {
            // The first byte of a pair is the port as a character, '1' to '3'.
            std::uint8_t lpt = pairs[2 * p];
            if (lpt < '1' || lpt > '3') continue;
            s.devices.by_lpt[lpt - '0'].node_name =
                padded_node_name(std::string_view(reinterpret_cast<const char*>(nodes[k].data()), node_name_size));
        }
    }
}

}  // namespace

int spool_devices(vnspool& s) {
    s.devices = printer_devices{};
    names_from_redirections(s);
    names_from_mounts(s);
    for (int lpt = 1; lpt <= lpt_count; ++lpt) {
        printer_device& d = s.devices.by_lpt[lpt];
        if (d.node_name.empty()) continue;
        std::vector<std::uint8_t> buf(platform::velna_wire::status_block_size, 0);
        std::memcpy(buf.data(), d.node_name.data(), node_name_size);
        buf[node_name_size] = 0;
        if (s.calls.node_status(buf) != 0) continue;
        // The low byte comes first: bytes 05h and 01h give 0105h.
        d.shared_drives = static_cast<std::uint16_t>(buf[mask_at] | (buf[mask_at + 1] << 8));
        s.devices.available[static_cast<std::size_t>(s.devices.count++)] = lpt;
    }
    return s.devices.count;
}

}  // namespace spool
