#include "velna/status_text.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include "velna/peer_client.h"
#include "velna/print_routes.h"
#include "velna/security_status.h"

namespace velna {

namespace {

std::string port_line(const profile& p, int lpt, const print_route& r) {
    return "LPT" + std::to_string(lpt) + "     " +
           (r.local ? "own printer " + p.printers.at(r.lpt) : "spooled at " + r.node + " LPT" + std::to_string(r.lpt)) +
           "\n";
}

// "SERVER1 127.0.0.1:7101, pinned, answered in 0.8 ms", or the reason it did not answer.
std::string peer_line(const node_state& node, const std::string& id) {
    const peer_entry& e = node.prof.peers.at(id);
    auto start = std::chrono::steady_clock::now();
    status_block block{};
    std::string why;
    std::uint16_t word = ask_peer_status(node, id, block, why);
    auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::string line = "PEER     " + id + " " + e.address + (pinned(e) ? ", pinned" : ", not pinned") + ", ";
    char text[64];
    if (word == 0) {
        std::snprintf(text, sizeof text, "answered in %.1f ms", took.count());
        return line + text + "\n";
    }
    std::snprintf(text, sizeof text, " (%02Xh)", word >> 8);
    return line + "no answer: " + (why.empty() ? "its status failed" : why) + text + "\n";
}

}  // namespace

std::string status_text(const node_state& node) {
    const profile& p = node.prof;
    std::string t = "NODE     " + p.node_id + "\n";
    if (node.identity) t += "IDENTITY " + node.identity->text() + "\n";
    t += "USER     " + p.user + "\nROLE     " + (p.superstation ? "superstation" : "workstation") +
         (p.redirector ? " (redirector edition)" : "") + "\n";
    if (!p.spool_dir.empty()) t += "SPOOL    " + p.spool_dir + (node.spool ? "" : " (not in use)") + "\n";
    for (int lpt = 1; lpt <= 3; ++lpt) {
        print_route r;
        if (route_of(p, lpt, r)) t += port_line(p, lpt, r);
    }
    if (node.spool)
        for (const auto& v : node.spool->printers()) {
            t += "PRINTER  LPT" + std::to_string(v.lpt) + " " + v.state;
            if (v.state == "printing") t += " job " + std::to_string(v.job);
            if (v.state == "failing") t += " since " + v.since + ": " + v.error;
            t += "\n";
        }
    std::vector<std::future<std::string>> asked;
    for (const auto& entry : p.peers) {
        const std::string& id = entry.first;  // a plain name: clang 14 lambdas cannot capture bindings
        asked.push_back(std::async(std::launch::async, [&node, &id] { return peer_line(node, id); }));
    }
    for (auto& a : asked) t += a.get();
    // After the peers: asking them made this node's logins there.
    return t + security_status_text(node);
}

std::string port_status_text(const node_state& node, int lpt) {
    print_route r;
    if (!route_of(node.prof, lpt, r)) return "LPT" + std::to_string(lpt) + "     not captured by VELNA\n";
    std::string t = port_line(node.prof, lpt, r);
    if (!r.local && node.prof.peers.count(r.node)) t += peer_line(node, r.node) + login_answer_text(node, r.node);
    return t;
}

}  // namespace velna
