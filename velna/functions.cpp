#include "velna/functions.h"

#include "platform/link/velna_errors.h"
#include "velna/print/print_routes.h"
#include "velna/print/spool_client.h"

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

void fn_spool_request(const node_state& node, const vw::call_request& c, vw::call_answer& a) {
    a.out = c.in;
    if (a.out.size() < vw::request_header_size) return fail(a, err_invalid_parameter);
    int lpt = block_lpt(a.out);
    print_route route;
    std::uint16_t word = 0;
    if (lpt < 1 || lpt > 3)
        word = err_invalid_parameter;
    else if (!route_of(node.prof, lpt, route))
        word = err_not_mounted;
    else {
        set_block_lpt(a.out, route.lpt);
        word = spool_request_at(node, route, a.out);
        set_block_lpt(a.out, lpt);
    }
    if (word != 0) return fail(a, word);
    a.carry = false;
    a.regs.ax = 0;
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
