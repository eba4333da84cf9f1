#include "velna/functions.h"

#include "platform/link/velna_errors.h"
#include "velna/spool_client.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

void fail(vw::call_answer& a, std::uint16_t word) {
    a.carry = true;
    a.regs.ax = word;
}

vw::install_answer installation(const node_state& node) {
    vw::install_answer a;
    a.int2a_ah = 0x01;
    // Bit 3: the redirector, in every edition; bit 2: the server component.
    a.int2f_bx = node.prof.redirector ? 0x0008 : 0x000C;
    a.vector = handler_vector;
    a.before_entry = {};
    a.before_entry[0] = node.prof.redirector ? edition_redirector : edition_full;
    a.before_entry[3] = static_cast<std::uint8_t>(locate_word & 0xFF);
    a.before_entry[4] = static_cast<std::uint8_t>(locate_word >> 8);
    a.before_entry[6] = 'Q';
    a.before_entry[7] = 'Z';
    a.before_entry[8] = 'K';
    a.before_entry[9] = '7';
    return a;
}

vw::call_answer velna_call(const node_state& node, const vw::call_request& c) {
    vw::call_answer a;
    a.regs = c.regs;
    std::uint8_t fn = c.regs.ah();
    a.out.assign(vw::call_out_size(fn, c.in.size()), 0);
    switch (fn) {
    case 0x03:
    case 0x83: fn_user_block(node, a); break;
    case 0x82: fn_node_status(node, c, a); break;
    case 0x9B: fn_list_devices(node, c, a); break;
    case 0x9C: fn_list_nodes(node, c, a); break;
    case 0x8E: fn_spool_request(node, c, a); break;
    default: fail(a, err_invalid_function); break;
    }
    return a;
}

}  // namespace velna
