#include <cstdio>

#include "platform/link/velna_errors.h"
#include "velna/check/check.h"
#include "velna/check/check_probe.h"
#include "velna/operator/operator_answers.h"
#include "velna/operator/spool_json.h"
#include "velna/peer/peer_channel.h"
#include "velna/print/spool_service.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

// An answer is its error word and its text, in a frame to a program or sealed to a peer.
static_assert(operator_text_cap + 2 <= peer_channel::payload_cap);
static_assert(operator_text_cap + 2 + 1 <= platform::velna_frame_cap);

// Room kept for the line that counts what was left out.
constexpr std::size_t room_for_count = 40;

void add_line(std::string& text, const std::string& line, std::size_t& left_out) {
    if (text.size() + line.size() + 1 + room_for_count > operator_text_cap) {
        ++left_out;
        return;
    }
    text += line;
    text += '\n';
}

std::string printer_line(const spool::printer_view& p) {
    std::string line = "LPT" + std::to_string(p.lpt) + " printer " + p.sink + ": " + p.state;
    if (p.state == "printing") line += " job " + std::to_string(p.job);
    if (p.state == "failing")
        line += " since " + p.since + " on job " + std::to_string(p.job) + ": " + p.error +
                "; next try in " + std::to_string(p.retry_in_s) + " s";
    return line;
}

const spool::printer_view* printer_of(const std::vector<spool::printer_view>& all, int lpt) {
    for (const auto& p : all)
        if (p.lpt == lpt) return &p;
    return nullptr;
}

// The printer's state, then its jobs; 0, or the error word of a failed look at the queue.
std::uint16_t queue_text(spool::engine& engine, int lpt, std::string& text) {
    std::uint16_t error = 0;
    auto jobs = engine.queue(lpt, &error);
    if (error) return error;
    std::size_t left_out = 0;
    auto printers = engine.printers();
    if (auto* p = printer_of(printers, lpt)) add_line(text, printer_line(*p), left_out);
    // One port's queue under its printer's line, so no column repeats the port: the header
    // fits an 80-column window.
    if (jobs.empty())
        add_line(text, "no jobs", left_out);
    else
        add_line(text, "JOB   POS STATE    OWNER    NODE            BYTES    CREATED             NAME",
                 left_out);
    for (const auto& j : jobs) {
        char line[200];
        std::snprintf(line, sizeof line, "%-5u %-3d %-8s %-8s %-15s %-8u %-19s %s", j.id,
                      j.position, j.state.c_str(), j.owner.empty() ? "-" : j.owner.c_str(),
                      j.origin_node.c_str(), j.size, j.created.empty() ? "-" : j.created.c_str(),
                      j.name.c_str());
        add_line(text, line, left_out);
    }
    if (left_out) text += "(" + std::to_string(left_out) + " more)\n";
    return 0;
}

const char* notice_what(const spool::notice& n) {
    switch (n.kind) {
        case 4:
            return "printed";
        case 2:
            return n.answered ? "printing, answer required (answered)"
                              : "printing, answer required";
        case 8:
            return "cut off before its end, kept unprinted (print or delete it)";
        case 16:
            return "lost: its spool data was gone when its turn came; nothing printed";
        default:
            return "printing";
    }
}

// When they do not all fit, the newest are shown: the oldest are what a user has seen.
std::uint16_t notices_text(spool::engine& engine, const std::string& node_id,
                           const std::string& asker, std::string& text) {
    std::uint16_t error = 0;
    auto all = engine.notices(asker, &error);
    if (error) return error;
    std::vector<std::string> lines;
    for (const auto& n : all) {
        std::string job = n.job ? "job " + std::to_string(n.job) + " " : std::string();
        lines.push_back(n.when + " " + node_id + " " + job + n.name + " of " + n.user + " on LPT" +
                        std::to_string(n.lpt) + ": " + notice_what(n) + "\n");
    }
    std::size_t size = 0, first = lines.size();
    while (first > 0 && size + lines[first - 1].size() + room_for_count <= operator_text_cap)
        size += lines[--first].size();
    if (first > 0) text += "(" + std::to_string(first) + " earlier left out)\n";
    for (std::size_t i = first; i < lines.size(); ++i) text += lines[i];
    return 0;
}

}  // namespace

void fit_lines(std::string& text, std::size_t cap) {
    if (text.size() <= cap) return;
    const std::string marker = "(the rest left out)\n";
    auto end = text.rfind('\n', cap - marker.size() - 1);
    text.resize(end == std::string::npos ? 0 : end + 1);
    text += marker;
}

vw::operator_answer operator_here(const node_state& node, const std::string& asker,
                                  const vw::operator_request& q) {
    vw::operator_answer a;
    // What a superstation checks of a mount says itself why it cannot be checked.
    if (q.op == vw::operator_op::check) return a.text = mount_check_here(node, asker, q), a;
    if (q.op == vw::operator_op::probe) return probe_here(node, asker, q);
    if (!node.prof.superstation) return a.error = err_not_server, a;
    if (!node.spool) return a.error = err_spool_control, a;
    switch (q.op) {
        case vw::operator_op::queue: {
            std::vector<int> lpts;
            if (q.lpt) {
                if ((a.error = can_spool(node, q.lpt))) return a;
                lpts.push_back(q.lpt);
            } else {
                for (const auto& entry : node.prof.printers) lpts.push_back(entry.first);
            }
            if (q.json) {
                a.error = queue_json(*node.spool, node.prof.node_id, lpts, a.text);
            } else {
                for (int lpt : lpts)
                    if ((a.error = queue_text(*node.spool, lpt, a.text))) break;
            }
            if (a.error) a.text.clear();
            break;
        }
        case vw::operator_op::notices:
            a.error = q.json ? notices_json(*node.spool, node.prof.node_id, asker, a.text)
                             : notices_text(*node.spool, node.prof.node_id, asker, a.text);
            if (a.error) a.text.clear();
            break;
        case vw::operator_op::answer:
            a.error = node.spool->answer(q.job);
            break;
        case vw::operator_op::release:
            a.error = node.spool->release(q.job);
            break;
        case vw::operator_op::cancel:
            // As a dequeue: any node that prints here may take any waiting job off the queue.
            if ((a.error = node.spool->cancel(q.job, q.lpt, asker))) break;
            a.text = q.json ? cancel_json(node.prof.node_id, q.job)
                            : "job " + std::to_string(q.job) + " cancelled at " +
                                  node.prof.node_id + "\n";
            break;
        case vw::operator_op::status:
        case vw::operator_op::check:
        case vw::operator_op::probe:
            break;
    }
    if (!q.json) fit_lines(a.text);
    return a;
}

}  // namespace velna
