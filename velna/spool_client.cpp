/*
 * Carries a program's spool requests, captured print data and operator commands to the
 * superstation that owns the printer. A route decides the way: the engine in this process, or a
 * peer reached over a connection. The program's printer number is exchanged for the superstation's
 * on the way out. A capture opens at its first data, sends ahead of the answers up to a window,
 * and collects what is owed before it closes. A connection goes back to the pool after a complete
 * exchange; dropping it instead tells the superstation to cut the capture.
 */
#include "velna/spool_client.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/link/velna_errors.h"
#include "velna/check.h"
#include "velna/functions.h"
#include "velna/peer_wire.h"
#include "velna/spool_json.h"
#include "velna/spool_service.h"
#include "velna/status_text.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

spool::origin origin_at(const node_state& node, int lpt) { return {node.prof.node_id, node.prof.user, lpt}; }

peer_wire::port_of port_at(const node_state& node, int lpt) {
    return {peer_wire::user_of(node.prof.user), static_cast<std::uint8_t>(lpt)};
}

// The caller's block is replaced only by a decoded answer of the same length, so a malformed one
// leaves it untouched. The superstation's own error word comes back last, with the block already
// updated.
std::uint16_t forward_request(const node_state& node, const print_route& route,
                              std::vector<std::uint8_t>& block) {
    peer_lease peer(node, route.node);
    if (std::uint16_t e = peer.error()) return e;
    std::vector<std::uint8_t> payload;
    peer_wire::spool_request q{port_at(node, route.lpt), block};
    if (std::uint16_t e = peer->exchange(peer_wire::msg_spool, peer_wire::encode(q), payload)) return e;
    peer_wire::spool_answer a;
    if (!peer_wire::decode(payload, a) || a.block.size() != block.size())
        return peer->broke("malformed spool answer");
    block = std::move(a.block);
    return a.error;
}

vw::operator_answer ask_operator(const node_state& node, const print_route& route,
                               vw::operator_request q) {
    // Puts the superstation's printer number in place of the program's: if LPT2 is routed to
    // printer 1 there, 2 becomes 1. Zero, meaning no particular printer, stays zero.
    q.lpt = static_cast<std::uint8_t>(route.local || q.lpt ? route.lpt : 0);
    if (route.local) return operator_here(node, node.prof.node_id, q);
    vw::operator_answer a;
    peer_lease peer(node, route.node);
    std::vector<std::uint8_t> payload;
    std::string why = peer.why();
    if (!(a.error = peer.error())) {
        a.error = peer->exchange(peer_wire::msg_operator, peer_wire::encode(q), payload);
        if (!a.error && !peer_wire::decode(payload, a)) {
            // Clears whatever a failed decode left in the answer before the error is set.
            a = {};
            a.error = peer->broke("malformed operator answer");
        }
        why = peer->failure();
    }
    // The operator is told what went wrong on the way, not only the error word.
    if (a.error && !why.empty()) a.text = route.node + ": " + why;
    return a;
}

// Every superstation this node prints at, once each, its own engine first.
std::vector<print_route> superstations(const node_state& node) {
    std::vector<print_route> out;
    if (node.spool) out.push_back({true, node.prof.node_id, 0});
    for (const auto& entry : node.prof.mounts) {
        const mount& m = entry.second;  // a plain name: clang 14 lambdas cannot capture bindings
        bool seen = std::any_of(out.begin(), out.end(), [&](const print_route& r) { return r.node == m.node; });
        // Several ports may be mounted at one node, which still gets one entry. The printer number
        // is 0 because the entry stands for the node, not a port.
        if (!seen) out.push_back({m.node == node.prof.node_id, m.node, 0});
    }
    return out;
}

}  // namespace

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
        // The superstation must see its own printer number and the program the one it sent: with
        // LPT2 routed to printer 1, the block travels with 1 and returns with 2.
        set_block_lpt(a.out, route.lpt);
        word = route.local ? spool_request_here(node, origin_at(node, route.lpt), a.out)
                           : forward_request(node, route, a.out);
        set_block_lpt(a.out, lpt);
    }
    if (word != 0) return fail(a, word);
    a.carry = false;
    a.regs.ax = 0;
}

// The error sticks: later calls to write() and end() return the same word without touching the
// connection. No answers are owed any more, because the connection they would arrive on is
// dropped.
std::uint16_t port_capture::failed(std::uint16_t word) {
    failed_ = word;
    unanswered_ = 0;
    peer_.reset();  // closed: the superstation cuts what it has
    here_.cut();
    return word;
}

std::uint16_t port_capture::open() {
    started_ = true;
    if (route_.local) {
        if (std::uint16_t e = here_.open(origin_at(node_, route_.lpt))) return failed(e);
        return 0;
    }
    std::uint16_t e = 0;
    peer_ = node_.pool.take(node_, route_.node, e);
    if (e) return failed(e);
    std::vector<std::uint8_t> answer;
    std::uint16_t word = 0;
    if ((e = peer_->exchange(peer_wire::msg_capture, peer_wire::encode(port_at(node_, route_.lpt)), answer)))
        return failed(e);
    if (!peer_wire::decode_word(answer, word)) return failed(peer_->broke("malformed capture answer"));
    // Refused at the superstation: the connection is still good for the next request.
    if (word) node_.pool.give_back(route_.node, std::move(peer_));
    // failed() closes whatever peer_ still holds, so the connection has to be given back before it
    // is called.
    return word ? failed(word) : 0;
}

// The capture opens at the first write that has bytes, so a port opened and closed without data
// creates nothing. Over a peer, success means the chunk was sent; a refusal of it appears in a
// later write() or in end().
std::uint16_t port_capture::write(std::span<const std::uint8_t> bytes) {
    if (failed_) return failed_;
    if (bytes.empty()) return 0;
    if (!started_)
        if (std::uint16_t e = open()) return e;
    if (route_.local) {
        std::uint16_t e = here_.write(bytes);
        return e ? failed(e) : 0;
    }
    // A program's print data message holds one chunk, which a sealed peer frame takes whole.
    static_assert(vw::print_chunk <= peer_channel::payload_cap);
    // Limits the chunks sent ahead of their answers. With a window of 4, the fifth write would
    // first wait for the answer to the first.
    if (unanswered_ >= peer_print_window)
        if (std::uint16_t e = take_answer()) return e;
    if (std::uint16_t e = peer_->send_request(peer_wire::msg_print_data, bytes)) return failed(e);
    ++unanswered_;
    return 0;
}

std::uint16_t port_capture::take_answer() {
    --unanswered_;
    std::vector<std::uint8_t> answer;
    std::uint16_t word = 0;
    if (std::uint16_t e = peer_->receive_answer(peer_wire::msg_print_data, answer)) return failed(e);
    if (!peer_wire::decode_word(answer, word)) return failed(peer_->broke("malformed print answer"));
    return word ? failed(word) : 0;
}

// The outstanding answers are read before the close is sent, since otherwise the first of them
// would be taken for the answer to the close. Without data there is nothing to end, and the result
// is 0.
std::uint16_t port_capture::end() {
    if (failed_) return failed_;
    if (!started_) return 0;
    started_ = false;
    if (route_.local) return here_.end();
    while (unanswered_ > 0)
        if (std::uint16_t e = take_answer()) return e;
    std::vector<std::uint8_t> answer;
    std::uint16_t word = 0;
    if (std::uint16_t e = peer_->exchange(peer_wire::msg_print_close, {}, answer)) return failed(e);
    if (!peer_wire::decode_word(answer, word)) return failed(peer_->broke("malformed print answer"));
    // The capture is over: the connection serves the next request.
    node_.pool.give_back(route_.node, std::move(peer_));
    // A refusal at the close is returned without failed(), so it does not stick and the next write
    // may open a new capture.
    return word;
}

// Does not set an error, unlike failed(). The connection is closed rather than given back to the
// pool, because the pool would keep it alive and the superstation would not learn of the cut.
void port_capture::cut() {
    started_ = false;
    unanswered_ = 0;
    // A peer learns it from the connection's end.
    peer_.reset();
    here_.cut();
}

// Check and status are answered on this node; other commands go to the routed superstation, or to
// several when no port is named.
vw::operator_answer operator_from_here(const node_state& node, const vw::operator_request& q) {
    vw::operator_answer a;
    if (q.op == vw::operator_op::check) return a.text = node_check(node), a;
    // A probe is the check's own question to a superstation, never a program's.
    if (q.op == vw::operator_op::probe) return a.error = err_invalid_function, a;
    if (q.op == vw::operator_op::status) {
        a.text = q.json ? status_json(node) : q.lpt ? port_status_text(node, q.lpt) : status_text(node);
        return a;
    }
    std::vector<print_route> routes;
    if (q.lpt) {
        print_route route;
        if (!route_of(node.prof, q.lpt, route)) return a.error = err_not_mounted, a;
        routes.push_back(route);
    } else {
        routes = superstations(node);
        if (routes.empty()) return a.error = err_not_mounted, a;
    }
    // These commands go to one superstation. Without a port that is the first of the list, which
    // is this node's own engine when it has one.
    if (q.op == vw::operator_op::answer || q.op == vw::operator_op::release || q.lpt)
        routes.resize(1);
    if (routes.size() == 1 && !q.json) return ask_operator(node, routes.front(), q);
    // Queues and notices: every superstation's, each under its name when there are several.
    std::vector<json_part> parts;
    for (const auto& route : routes) parts.push_back({route.node, ask_operator(node, route, q)});
    // A single route gets this far only for JSON, and its error is returned as it is instead of
    // being wrapped in a joined text.
    if (parts.size() == 1 && parts.front().answer.error) return parts.front().answer;
    if (q.json) return a.text = joined_json(q.op, parts), a;
    for (const auto& [id, part] : parts) {
        // One superstation that fails adds a line to the text and does not fail the whole answer,
        // so the others are still shown.
        if (part.error) {
            a.text += part.text.empty() ? id + ": not answering\n" : part.text + "\n";
            continue;
        }
        a.text += !part.text.empty() ? id + ":\n" + part.text : part.text;
    }
    fit_lines(a.text);
    return a;
}

}  // namespace velna
