// A stand-in for the node's VELNA: records every request block and answers the list and
// status calls, and spool requests, as the spool engine does.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "spool/velna_calls.h"

namespace spool::testing {

inline redirection_entry printer_redirection(const std::string& local, const std::string& network,
                                             std::uint8_t type = 3) {
    redirection_entry e;
    e.device_type = type;
    std::copy_n(local.begin(), std::min(local.size(), e.local.size() - 1), e.local.begin());
    std::copy_n(network.begin(), std::min(network.size(), e.network.size() - 1), e.network.begin());
    return e;
}

inline std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct fake_velna final : velna_calls {
    int located = 0x0100;
    std::uint8_t edition = 'F';
    std::string user = "OPERATOR";
    std::vector<redirection_entry> redirections;
    std::vector<std::string> nodes;                               // 9Ch, in order
    std::map<std::string, std::vector<std::pair<char, char>>> mounted;  // 9Bh pairs per node
    std::vector<std::string> failing_device_lists;                // 9Bh answers -1
    std::map<std::string, std::uint16_t> answering;               // 82h: node and its drive mask

    // The engine: gets each block as sent (cut to the size its length word gives); 0 or an
    // error word. Default: every request done.
    std::function<int(std::vector<std::uint8_t>&)> engine = [](std::vector<std::uint8_t>&) { return 0; };

    std::vector<std::vector<std::uint8_t>> sent;   // 8Eh blocks, in order
    std::vector<std::string> status_asked;         // 82h node fields, 15 characters

    int locate(std::uint8_t& e) override {
        if (located > 0) e = edition;
        return located;
    }
    int get_block(std::span<std::uint8_t> dest) override {
        std::vector<std::uint8_t> block(64, 0);
        for (std::size_t i = 0; i < 8; ++i) block[3 + i] = i < user.size() ? static_cast<std::uint8_t>(user[i]) : ' ';
        std::copy_n(block.begin(), std::min(dest.size(), block.size()), dest.begin());
        return 0;
    }
    int request(std::span<std::uint8_t> block) override {
        auto size = platform::velna_wire::request_block_size(block);
        if (!size || *size > block.size()) return 0x16FF;
        std::vector<std::uint8_t> b(block.begin(), block.begin() + static_cast<long>(*size));
        sent.push_back(b);
        int word = engine(b);
        std::copy(b.begin(), b.end(), block.begin());
        return word;
    }
    int list_nodes(std::span<network::node_entry> entries) override {
        int n = 0;
        for (const auto& id : nodes) {
            if (static_cast<std::size_t>(n) == entries.size()) break;
            auto& e = entries[static_cast<std::size_t>(n++)];
            e.fill(' ');
            std::copy(id.begin(), id.end(), e.begin());
            e[15] = 1;
        }
        return n;
    }
    int list_devices(const network::node_entry& node, std::span<std::uint8_t> pairs) override {
        std::string id(node.begin(), node.begin() + 15);
        id.erase(id.find_last_not_of(' ') + 1);
        if (std::find(failing_device_lists.begin(), failing_device_lists.end(), id) != failing_device_lists.end()) {
            if (pairs.size() >= 2) pairs[0] = '1', pairs[1] = '1';  // what came before the failure
            return -1;
        }
        int n = 0;
        for (auto [mine, theirs] : mounted[id]) {
            if (static_cast<std::size_t>(2 * n + 1) >= pairs.size()) break;
            pairs[2 * n] = static_cast<std::uint8_t>(mine);
            pairs[2 * n + 1] = static_cast<std::uint8_t>(theirs);
            ++n;
        }
        return n;
    }
    int node_status(std::span<std::uint8_t> buf) override {
        std::string field(buf.begin(), buf.begin() + 15);
        status_asked.push_back(field);
        if (buf[15] != 0) return 0x16FF;
        std::string id = field.substr(0, field.find_last_not_of(' ') + 1);
        auto it = answering.find(id);
        if (it == answering.end()) return 0x3EFF;
        std::fill(buf.begin(), buf.end(), 0);
        buf[8] = 0x02;
        buf[50] = static_cast<std::uint8_t>(it->second & 0xFF);
        buf[51] = static_cast<std::uint8_t>(it->second >> 8);
        return 0;
    }
    redirection_entry redirection(std::uint16_t index) override {
        if (index < redirections.size()) return redirections[index];
        redirection_entry e;
        e.carry = true;
        e.error = 18;
        return e;
    }

    // WS1's usual view: LPT1 mounted at SERVER1, which shares A: and C:.
    void mount_lpt1_at_server1() {
        nodes = {"SERVER1"};
        mounted["SERVER1"] = {{'1', '1'}};
        answering["SERVER1"] = 0x0005;
    }
};

// A list as the engine answers fetches: as many whole entries per reply as fit, the next
// continuation in byte 13, and after the last entries a reply of 0 bytes with FFh.
struct list_engine {
    std::vector<std::vector<std::uint8_t>> entries;
    std::size_t entry_size = 104;
    int first_continuation = 1;  // X starts at 1, R at 0

    int operator()(std::vector<std::uint8_t>& b) const {
        std::size_t per_reply = 1500 / entry_size;
        std::size_t chunk = static_cast<std::size_t>(b[13] - first_continuation);
        std::size_t from = chunk * per_reply;
        std::size_t n = from < entries.size() ? std::min(per_reply, entries.size() - from) : 0;
        std::fill(b.begin() + 18, b.end(), 0);
        for (std::size_t i = 0; i < n; ++i)
            std::copy(entries[from + i].begin(), entries[from + i].end(), b.begin() + 18 + static_cast<long>(i * entry_size));
        std::size_t bytes = n * entry_size;
        b[16] = static_cast<std::uint8_t>(bytes & 0xFF);
        b[17] = static_cast<std::uint8_t>(bytes >> 8);
        b[13] = n == 0 ? 0xFF : static_cast<std::uint8_t>(b[13] + 1);
        return 0;
    }
};

// A stored spool file's entry bytes.
inline std::vector<std::uint8_t> spool_file_bytes(const std::string& owner, const std::string& fcb, int created_day,
                                                  int created_month, int retention, int printed_day,
                                                  int printed_month, std::size_t size = 40) {
    std::vector<std::uint8_t> e(size, 0);
    for (std::size_t i = 0; i < 8; ++i) e[i] = i < owner.size() ? static_cast<std::uint8_t>(owner[i]) : ' ';
    for (std::size_t i = 0; i < 11; ++i) e[8 + i] = static_cast<std::uint8_t>(fcb[i]);
    e[25] = static_cast<std::uint8_t>(created_day);
    e[26] = static_cast<std::uint8_t>(created_month);
    e[29] = static_cast<std::uint8_t>(retention);
    e[31] = static_cast<std::uint8_t>(printed_day);
    e[32] = static_cast<std::uint8_t>(printed_month);
    return e;
}

}  // namespace spool::testing
