#include <algorithm>
#include <utility>

#include "platform/link/velna_errors.h"
#include "velna/check/check.h"
#include "velna/operator/operator_answers.h"
#include "velna/operator/spool_json.h"
#include "velna/operator/status_text.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_pool.h"
#include "velna/peer/peer_wire.h"
#include "velna/print/print_routes.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

// Looking at queues, notices, status, the check and its probe only reads; an answer to a
// notice or a release acts, and goes once.
resend resend_of(vw::operator_op op) {
    switch (op) {
        case vw::operator_op::queue:
        case vw::operator_op::notices:
        case vw::operator_op::status:
        case vw::operator_op::check:
        case vw::operator_op::probe:
            return resend::safe;
        default:
            return resend::once;
    }
}

vw::operator_answer ask_operator(const node_state& node, const print_route& route,
                                 vw::operator_request q) {
    q.lpt = static_cast<std::uint8_t>(route.local || q.lpt ? route.lpt : 0);
    if (route.local) return operator_here(node, node.prof.node_id, q);
    vw::operator_answer a;
    peer_lease peer(node, route.node);
    std::vector<std::uint8_t> payload;
    std::string why = peer.why();
    if (!(a.error = peer.error())) {
        a.error =
            peer.exchange(resend_of(q.op), peer_wire::msg_operator, peer_wire::encode(q), payload);
        if (!a.error && !peer_wire::decode(payload, a)) {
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
        bool seen = std::any_of(out.begin(), out.end(),
                                [&](const print_route& r) { return r.node == m.node; });
        if (!seen) out.push_back({m.node == node.prof.node_id, m.node, 0});
    }
    return out;
}

}  // namespace

vw::operator_answer operator_from_here(const node_state& node, const vw::operator_request& q) {
    vw::operator_answer a;
    if (q.op == vw::operator_op::check) return a.text = node_check(node), a;
    // A probe is the check's own question to a superstation, never a program's.
    if (q.op == vw::operator_op::probe) return a.error = err_invalid_function, a;
    if (q.op == vw::operator_op::status) {
        a.text = q.json  ? status_json(node)
                 : q.lpt ? port_status_text(node, q.lpt)
                         : status_text(node);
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
    const bool one_job = q.op == vw::operator_op::answer || q.op == vw::operator_op::release ||
                         q.op == vw::operator_op::cancel;
    if (one_job || q.lpt) routes.resize(1);
    if (routes.size() == 1 && (!q.json || one_job)) return ask_operator(node, routes.front(), q);
    // Queues and notices: every superstation's, each under its name when there are several.
    std::vector<json_part> parts;
    for (const auto& route : routes) parts.push_back({route.node, ask_operator(node, route, q)});
    if (parts.size() == 1 && parts.front().answer.error) return parts.front().answer;
    if (q.json) return a.text = joined_json(q.op, parts), a;
    for (const auto& [id, part] : parts) {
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
