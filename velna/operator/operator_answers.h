// What the operator's tool (`velna`) is answered: at a superstation for itself or for the node
// asking (its queues, notices, what only it sees of a mount), and at the node a program asks,
// gathered from every superstation it prints at.
#pragma once
#include <cstddef>
#include <string>

#include "platform/link/velna_wire.h"
#include "velna/base/operator_json.h"
#include "velna/node/node_state.h"

namespace velna {

// Cuts lines for a person to cap at a line's end, with a last line that says so.
void fit_lines(std::string& text, std::size_t cap = operator_text_cap);

// The operator's tool of this superstation; asker is the node asking (its notices).
platform::velna_wire::operator_answer operator_here(
    const node_state& node, const std::string& asker,
    const platform::velna_wire::operator_request& q);

// The operator's tool asked by a program (the velna tool) of this node.
platform::velna_wire::operator_answer operator_from_here(
    const node_state& node, const platform::velna_wire::operator_request& q);

}  // namespace velna
