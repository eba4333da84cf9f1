// Spooling for the programs of this node: each request, printed byte and operator question goes
// to the superstation that the port prints to (this node's own engine, or a peer's).
#pragma once
#include <cstdint>
#include <span>

#include "platform/link/velna_wire.h"
#include "velna/node.h"
#include "velna/peer_client.h"
#include "velna/print_routes.h"

namespace velna {

// 8Eh.
void fn_spool_request(const node_state& node, const platform::velna_wire::call_request& c,
                      platform::velna_wire::call_answer& a);

// What a program prints on one port, from its open to its close. A spool file goes over one
// kept peer connection, opened with the first byte.
class port_capture {
public:
    port_capture(const node_state& node, const print_route& route) : node_(node), route_(route) {}
    ~port_capture();
    port_capture(const port_capture&) = delete;
    port_capture& operator=(const port_capture&) = delete;

    std::uint16_t write(std::span<const std::uint8_t> bytes);
    // Returns once the superstation holds the spool file.
    std::uint16_t close();

private:
    const node_state& node_;
    print_route route_;
    peer_connection peer_;
    bool wrote_ = false;
};

// The operator's tool asked by a program (the velna tool) of this node.
platform::velna_wire::operator_answer operator_from_here(const node_state& node,
                                                       const platform::velna_wire::operator_request& q);

}  // namespace velna
