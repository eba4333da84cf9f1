// The VELNA and DOS network calls VNSPOOL makes, behind one interface, so the request library
// and the command line can run against a stand-in as well as the node's daemon.
#pragma once
#include <cstdint>
#include <span>

#include "network/net.h"
#include "platform/link/velna_wire.h"

namespace spool {

using redirection_entry = platform::velna_wire::redirection_answer;

class velna_calls {
public:
    virtual ~velna_calls() = default;
    // net_locate: 0 not loaded, -1 redirector edition only, else the locate word.
    virtual int locate(std::uint8_t& edition) = 0;
    // net_get_block with a request of one 0 byte: dest.size() bytes of the node's block.
    virtual int get_block(std::span<std::uint8_t> dest) = 0;
    // net_request: 0 or the error word; the block receives the reply.
    virtual int request(std::span<std::uint8_t> block) = 0;
    virtual int list_nodes(std::span<network::node_entry> entries) = 0;
    virtual int list_devices(const network::node_entry& node, std::span<std::uint8_t> pairs) = 0;
    virtual int node_status(std::span<std::uint8_t> buf) = 0;
    // DOS 5F02h, Get Redirection List Entry.
    virtual redirection_entry redirection(std::uint16_t index) = 0;
};

// The calls through the network library to the node's velnad.
class network_calls final : public velna_calls {
public:
    network_calls() = default;
    explicit network_calls(network::net_state net) : net_(std::move(net)) {}

    int locate(std::uint8_t& edition) override { return network::net_locate(net_, edition); }
    int get_block(std::span<std::uint8_t> dest) override;
    int request(std::span<std::uint8_t> block) override { return network::net_request(net_, block); }
    int list_nodes(std::span<network::node_entry> entries) override {
        return network::net_list_nodes(net_, entries);
    }
    int list_devices(const network::node_entry& node, std::span<std::uint8_t> pairs) override {
        return network::net_list_devices(net_, node, pairs);
    }
    int node_status(std::span<std::uint8_t> buf) override { return network::net_node_status(net_, buf); }
    redirection_entry redirection(std::uint16_t index) override { return net_.link.redirection(index); }

private:
    network::net_state net_;
};

}  // namespace spool
