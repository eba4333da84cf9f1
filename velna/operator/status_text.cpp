#include "velna/operator/status_text.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "velna/base/operator_json.h"
#include "velna/check/ask_each.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_login.h"
#include "velna/print/print_routes.h"
#include "velna/print/spool_service.h"
#include "velna/security/security_rules.h"
#include "velna/security/security_status.h"

namespace velna {

namespace {

using nlohmann::json;

std::string port_line(const profile& p, int lpt, const print_route& r) {
    return "LPT" + std::to_string(lpt) + "     " +
           (r.local ? "own printer " + p.printers.at(r.lpt) : "spooled at " + r.node + " LPT" + std::to_string(r.lpt)) +
           "\n";
}

// One peer asked for its status just now.
struct peer_answer {
    std::string id;
    std::uint16_t word = 0;  // 0, or the error word
    std::string why;         // on a failure
    double ms = 0;
};

peer_answer ask(const node_state& node, const std::string& id) {
    peer_answer a;
    a.id = id;
    auto start = std::chrono::steady_clock::now();
    status_block block{};
    a.word = ask_peer_status(node, id, block, a.why);
    a.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return a;
}

// Every peer, a bounded few at once.
std::vector<peer_answer> ask_all(const node_state& node) {
    std::vector<std::string> ids;
    for (const auto& entry : node.prof.peers) ids.push_back(entry.first);
    return ask_each(ids, [&node](const std::string& id) { return ask(node, id); });
}

// "SERVER1 127.0.0.1:7101, pinned, answered in 0.8 ms", or the reason it did not answer.
std::string peer_line(const node_state& node, const peer_answer& a) {
    const peer_entry& e = node.prof.peers.at(a.id);
    std::string line = "PEER     " + a.id + " " + e.address + (pinned(e) ? ", pinned" : ", not pinned") + ", ";
    char text[64];
    if (a.word == 0) {
        std::snprintf(text, sizeof text, "answered in %.1f ms", a.ms);
        return line + text + "\n";
    }
    std::snprintf(text, sizeof text, " (%02Xh)", a.word >> 8);
    return line + "no answer: " + (a.why.empty() ? "its status failed" : a.why) + text + "\n";
}

json port_json(const profile& p, int lpt, const print_route& r) {
    json port = {{"port", "LPT" + std::to_string(lpt)}};
    if (r.local) {
        port["printer"] = p.printers.at(r.lpt);
    } else {
        port["node"] = r.node;
        port["node_port"] = "LPT" + std::to_string(r.lpt);
    }
    return port;
}

json peer_json(const node_state& node, const peer_answer& a) {
    const peer_entry& e = node.prof.peers.at(a.id);
    json peer = {{"node", a.id}, {"address", e.address}, {"pinned", pinned(e)}, {"answered", a.word == 0}};
    if (a.word == 0) {
        peer["ms"] = static_cast<double>(static_cast<long long>(a.ms * 10 + 0.5)) / 10;
    } else {
        peer["code"] = error_code(a.word);
        peer["error"] = a.why.empty() ? "its status failed" : a.why;
    }
    return peer;
}

// The security file as it is in force here, or null without one.
json security_json(const node_state& node) {
    if (!node.security) return nullptr;
    security_rules::in_force now = node.security->state();
    json s = {{"file", node.security->path()},
              {"read", iso_time(now.read_at)},
              {"in_use", now.waiting},
              {"records", nullptr},
              {"logoff_minutes", nullptr}};
    if (now.rules) {
        s["records"] = {{"file", now.rules->files.size()},
                        {"directory", now.rules->directories.size()},
                        {"password", now.rules->passwords.size()}};
        s["logoff_minutes"] = now.rules->header.defaults.logoff_timeout;
    }
    return s;
}

// Who is logged in here.
json logged_in_json(const node_state& node) {
    json out = json::array();
    for (const auto& e : logged_in_now(node))
        out.push_back({{"user", e.user},
                       {"node", e.node},
                       {"since", iso_time(e.since)},
                       {"last", iso_time(e.last)}});
    return out;
}

// How each superstation answered this node's login: those it logs in at with a password, and
// any that refused it, as the text's LOGIN lines.
json logins_json(const node_state& node) {
    json out = json::array();
    for (const auto& [id, answer] : reported_logins(node)) {
        const std::uint16_t word = answer.word;
        json l = {{"node", id},
                  {"user", node.prof.user},
                  {"accepted", word == 0},
                  {"code", nullptr},
                  {"error", nullptr},
                  {"reason", nullptr}};
        if (word) {
            l["code"] = error_code(word);
            l["error"] = login_word_name(word);
            if (!answer.reason.empty()) l["reason"] = answer.reason;
        }
        out.push_back(std::move(l));
    }
    return out;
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
    for (const auto& a : ask_all(node)) t += peer_line(node, a);
    // After the peers: asking them made this node's logins there.
    return t + security_status_text(node);
}

std::string status_json(const node_state& node) {
    const profile& p = node.prof;
    json s = {{"node", p.node_id},
              {"identity", node.identity ? json(node.identity->text()) : json(nullptr)},
              {"user", p.user},
              {"role", p.superstation ? "superstation" : "workstation"},
              {"redirector", p.redirector},
              {"spool_dir", p.spool_dir.empty() ? json(nullptr) : json(p.spool_dir)},
              {"spooling", node.spool != nullptr},
              {"ports", json::array()},
              {"printers", json::array()},
              {"peers", json::array()}};
    for (int lpt = 1; lpt <= 3; ++lpt) {
        print_route r;
        if (route_of(p, lpt, r)) s["ports"].push_back(port_json(p, lpt, r));
    }
    if (node.spool)
        for (const auto& v : node.spool->printers()) {
            bool failing = v.state == "failing";
            s["printers"].push_back({{"port", "LPT" + std::to_string(v.lpt)},
                                     {"sink", v.sink},
                                     {"state", v.state},
                                     {"job", v.state != "idle" && v.job ? json(v.job) : json(nullptr)},
                                     {"error", failing ? json(v.error) : json(nullptr)},
                                     {"since", failing ? iso_time(v.since) : json(nullptr)}});
        }
    for (const auto& a : ask_all(node)) s["peers"].push_back(peer_json(node, a));
    // Every peer is listed, whatever their number: the answer travels in as many frames as it
    // takes. The count stays for scripts that read it.
    s["peers_left_out"] = 0;
    // After the peers: asking them made this node's logins there.
    s["security"] = security_json(node);
    s["logged_in"] = logged_in_json(node);
    s["logins"] = logins_json(node);
    return s.dump();
}

std::string port_status_text(const node_state& node, int lpt) {
    print_route r;
    if (!route_of(node.prof, lpt, r)) return "LPT" + std::to_string(lpt) + "     not captured by VELNA\n";
    std::string t = port_line(node.prof, lpt, r);
    if (!r.local && node.prof.peers.count(r.node)) t += peer_line(node, ask(node, r.node)) + login_answer_text(node, r.node);
    return t;
}

}  // namespace velna
