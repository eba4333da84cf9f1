// 03h, 83h: the node's user block; 82h: a node's status block, this one's or a peer's.
#include <algorithm>

#include "platform/link/velna_errors.h"
#include "velna/functions.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/status_block.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

void fn_user_block(const node_state& node, vw::call_answer& a) {
    // Bytes 3 to 10: the user name, blank padded. The answer sits at ES:BX.
    for (std::size_t i = 0; i < 8; ++i)
        a.out[3 + i] = i < node.prof.user.size() ? static_cast<std::uint8_t>(node.prof.user[i]) : ' ';
    a.carry = false;
    a.regs.ax = 0;
    a.regs.bx = 0;
    a.regs.si = 1;
}

void fn_node_status(const node_state& node, const vw::call_request& c, vw::call_answer& a) {
    std::string id(c.in.begin(), c.in.begin() + vw::node_id_size);
    if (auto nul = id.find('\0'); nul != std::string::npos) id.resize(nul);
    while (!id.empty() && id.back() == ' ') id.pop_back();

    status_block block{};
    std::uint16_t word = 0;
    if (!id.empty() && id == node.prof.node_id)
        word = own_status_block(node, block) ? 0 : err_internal;
    else if (node.prof.peers.count(id))
        word = ask_peer_status(node, id, block);
    else
        word = err_name_not_found;
    if (word != 0) return fail(a, word);
    std::copy(block.begin(), block.end(), a.out.begin());
    a.carry = false;
    a.regs.ax = 0;
}

}  // namespace velna
