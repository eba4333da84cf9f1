// What a superstation answers for spooling, whoever asks: a program of its own or a peer on
// behalf of its program. Each call is 0 or an error word.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"
#include "velna/node.h"
#include "velna/spool/engine.h"

namespace velna {

std::uint16_t spool_request_here(const node_state& node, const spool::origin& o,
                                 std::vector<std::uint8_t>& block);
std::uint16_t print_here(const node_state& node, const spool::origin& o,
                         std::span<const std::uint8_t> bytes);
std::uint16_t print_close_here(const node_state& node, const spool::origin& o);

// What one operator answer carries at most: a frame with room for the error word and a peer's
// seal. Longer answers are cut, with a line that says how much was left out.
inline constexpr std::size_t operator_text_cap = 1900;

// The operator's tool of this superstation; asker is the node asking (its notices).
platform::velna_wire::operator_answer operator_here(const node_state& node, const std::string& asker,
                                                  const platform::velna_wire::operator_request& q);

}  // namespace velna
