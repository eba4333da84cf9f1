#include "velna/spool_service.h"

#include <cstdio>

#include "platform/link/velna_errors.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

// 0 when this node can spool on lpt, else why not.
std::uint16_t can_spool(const node_state& node, int lpt) {
    if (!node.prof.superstation) return err_not_server;
    if (!node.spool) return err_spool_control;
    if (lpt < 1 || lpt > 3) return err_invalid_parameter;
    if (!node.prof.printers.count(lpt)) return err_device_not_shared;
    return 0;
}

void add_line(std::string& text, const std::string& line, std::size_t& left_out) {
    if (text.size() + line.size() + 1 > operator_text_cap) {
        ++left_out;
        return;
    }
    text += line;
    text += '\n';
}

std::string queue_text(spool::engine& engine, int lpt) {
    std::string text = "JOB   LPT POS STATE    OWNER    NODE            BYTES    NAME\n";
    std::size_t left_out = 0;
    for (const auto& j : engine.queue(lpt)) {
        char line[160];
        std::snprintf(line, sizeof line, "%-5u %-3d %-3d %-8s %-8s %-15s %-8u %s", j.id, j.lpt,
                      j.position, j.state.c_str(), j.owner.empty() ? "-" : j.owner.c_str(),
                      j.origin_node.c_str(), j.size, j.name.c_str());
        add_line(text, line, left_out);
    }
    if (left_out) text += "(" + std::to_string(left_out) + " more)\n";
    return text;
}

std::string notices_text(spool::engine& engine, const std::string& node_id, const std::string& asker) {
    std::string text;
    std::size_t left_out = 0;
    for (const auto& n : engine.notices(asker)) {
        const char* what = n.kind == 4 ? "printed" : n.kind == 2 ? "printing, answer required" : "printing";
        char line[200];
        std::snprintf(line, sizeof line, "%s %s job %u %s of %s on LPT%d: %s%s", n.when.c_str(),
                      node_id.c_str(), n.job, n.name.c_str(), n.user.c_str(), n.lpt, what,
                      n.kind == 2 && n.answered ? " (answered)" : "");
        add_line(text, line, left_out);
    }
    if (left_out) text += "(" + std::to_string(left_out) + " more)\n";
    return text;
}

}  // namespace

std::uint16_t spool_request_here(const node_state& node, const spool::origin& o,
                                 std::vector<std::uint8_t>& block) {
    if (std::uint16_t e = can_spool(node, o.lpt)) return e;
    return node.spool->request(o, block);
}

std::uint16_t print_here(const node_state& node, const spool::origin& o,
                         std::span<const std::uint8_t> bytes) {
    if (std::uint16_t e = can_spool(node, o.lpt)) return e;
    return node.spool->capture_write(o, bytes);
}

std::uint16_t print_close_here(const node_state& node, const spool::origin& o) {
    if (std::uint16_t e = can_spool(node, o.lpt)) return e;
    return node.spool->capture_close(o);
}

vw::operator_answer operator_here(const node_state& node, const std::string& asker,
                                const vw::operator_request& q) {
    vw::operator_answer a;
    if (!node.prof.superstation) return a.error = err_not_server, a;
    if (!node.spool) return a.error = err_spool_control, a;
    switch (q.op) {
    case vw::operator_op::queue:
        if (q.lpt) {
            if ((a.error = can_spool(node, q.lpt))) return a;
            a.text = queue_text(*node.spool, q.lpt);
        } else {
            for (const auto& [lpt, sink] : node.prof.printers) a.text += queue_text(*node.spool, lpt);
        }
        break;
    case vw::operator_op::notices: a.text = notices_text(*node.spool, node.prof.node_id, asker); break;
    case vw::operator_op::answer: a.error = node.spool->answer(q.job); break;
    case vw::operator_op::release: a.error = node.spool->release(q.job); break;
    case vw::operator_op::status: break;
    }
    if (a.text.size() > operator_text_cap) a.text.resize(operator_text_cap);
    return a;
}

}  // namespace velna
