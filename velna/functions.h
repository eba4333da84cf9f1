// What VELNA answers, function by function. The transports only carry these calls.
#pragma once
#include <cstdint>

#include "platform/link/velna_wire.h"
#include "velna/node/node_state.h"

namespace velna {

// The handler's interrupt, and what the bytes before its entry say.
inline constexpr std::uint8_t handler_vector = 0x6F;
inline constexpr std::uint16_t locate_word = 0x0100;
inline constexpr std::uint8_t edition_full = 'F';
inline constexpr std::uint8_t edition_redirector = 'R';

platform::velna_wire::install_answer installation(const node_state& node);
platform::velna_wire::call_answer velna_call(const node_state& node,
                                             const platform::velna_wire::call_request& call);
platform::velna_wire::redirection_answer redirection_entry(const node_state& node,
                                                           std::uint16_t index);

// One function each; the answer arrives with regs and an output buffer of the function's size.
void fn_user_block(const node_state& node, platform::velna_wire::call_answer& a);  // 03h, 83h
void fn_node_status(const node_state& node, const platform::velna_wire::call_request& c,
                    platform::velna_wire::call_answer& a);  // 82h
void fn_list_nodes(const node_state& node, const platform::velna_wire::call_request& c,
                   platform::velna_wire::call_answer& a);  // 9Ch
void fn_spool_request(const node_state& node, const platform::velna_wire::call_request& c,
                      platform::velna_wire::call_answer& a);  // 8Eh
void fn_list_devices(const node_state& node, const platform::velna_wire::call_request& c,
                     platform::velna_wire::call_answer& a);  // 9Bh

// A failed call: carry set, AX the error word.
void fail(platform::velna_wire::call_answer& a, std::uint16_t word);

}  // namespace velna
