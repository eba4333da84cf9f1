// Each peer on a link of its own made now (reachable, proven, its protocol, how fast it
// answers, or the reason it refused), a bounded few at once, and each mount as its superstation
// sees it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

#include "platform/link/velna_errors.h"
#include "velna/base/operator_json.h"
#include "velna/check/ask_each.h"
#include "velna/check/check_table.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_login.h"
#include "velna/peer/peer_pool.h"
#include "velna/peer/peer_wire.h"
#include "velna/security/security_status.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

namespace vw = platform::velna_wire;

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// What to do about a failed link, by the reason the log gives for it.
std::string fix_for(const node_state& node, const std::string& id, const std::string& why) {
    const std::string& me = node.prof.node_id;
    if (has(why, "not listed")) return "list " + me + " in " + id + "'s [peers]";
    if (has(why, "refused the link: wrong identity"))
        return "pin " + me + "'s current identity at " + id;
    if (has(why, "wrong identity"))
        return "pin the identity that velnad --show-identity prints at " + id;
    if (has(why, "wrong key")) return "give both nodes the same key_file";
    if (has(why, "protocol version")) return "run the same velnad version at both nodes";
    if (has(why, "pinned on one side")) return "pin both ways, or neither";
    if (has(why, "answers as")) return "correct peers." + id + ".address";
    if (has(why, "cannot resolve")) return "correct peers." + id + ".address or its name";
    if (has(why, "cannot connect") || has(why, "in time"))
        return "start velnad at " + id + ", or let its port through to this node";
    return "see velnad's log at both nodes";
}

// The superstations this node's mounts print at: a peer they need that does not answer fails,
// any other (a workstation switched off) is only a warning.
bool needed(const node_state& node, const std::string& id) {
    return std::any_of(node.prof.mounts.begin(), node.prof.mounts.end(),
                       [&](const auto& m) { return m.second.node == id; });
}

check_line peer_link_line(const node_state& node, const std::string& id) {
    const peer_entry& e = node.prof.peers.at(id);
    std::string what = "peer " + id + " " + e.address;
    peer_connection link;
    auto start = clock_type::now();
    std::uint16_t word = link.open(node, id);
    auto linked = clock_type::now();
    std::vector<std::uint8_t> payload;
    peer_wire::status_answer status;
    if (!word) word = link.exchange(peer_wire::msg_status, {}, payload);
    auto answered = clock_type::now();
    if (!word && !peer_wire::decode(payload, status)) word = link.broke("malformed status answer");
    if (word) {
        std::string why = link.failure().empty() ? "no link" : link.failure();
        check_line line =
            fail_line(what, why + " (" + error_code(word) + ")", fix_for(node, id, why));
        if (word == err_time_out && !needed(node, id)) line.result = check_result::warn;
        return line;
    }
    char times[96];
    std::snprintf(times, sizeof times, "link made in %.1f ms, answered in %.1f ms",
                  ms_between(start, linked), ms_between(linked, answered));
    std::string proof =
        pinned(e) ? "proven by its pinned identity (TLS 1.3)" : "proven by the shared LAN key";
    return ok_line(what, proof + ", protocol " + std::to_string(peer_wire::version) + ", " + times);
}

check_line peer_line(const node_state& node, const std::string& id) {
    return identified("peer." + id + ".link", peer_link_line(node, id));
}

// One mount: the superstation's own lines about it, each under the port that mounts it and
// known by the port's id and theirs: "mount.LPT1.printer".
check_lines mount_lines(const node_state& node, int lpt, const mount& m) {
    std::string what = "mount LPT" + std::to_string(lpt) + " -> ";
    vw::operator_request q;
    q.op = vw::operator_op::check;
    q.lpt = static_cast<std::uint8_t>(m.remote_lpt);
    q.json = true;
    vw::operator_answer a;
    std::string why;
    std::uint16_t word = ask_operator_at(node, m.node, q, a, why);
    check_lines theirs;
    if (!word && !a.error && !parse_check_json(a.text, theirs))
        word = err_network, why = "its answer is not a check";
    if (!word) word = a.error;
    std::string there = m.node + " LPT" + std::to_string(m.remote_lpt);
    const std::string id = "mount.LPT" + std::to_string(lpt);
    if (word) return {identified(id, unasked_line(node, what + there, m.node, word, why))};
    for (auto& line : theirs) {
        line.what = what + line.what;
        line.id = id + "." + line.id;
    }
    return theirs;
}

}  // namespace

check_line unasked_line(const node_state& node, const std::string& what, const std::string& id,
                        std::uint16_t word, const std::string& why) {
    if (word == err_invalid_password || word == err_login_security) {
        std::string fix = node.prof.logins.count(id)
                              ? "see the line of login at " + id
                              : "give " + node.prof.user + "'s password at " + id + " in [logins]";
        return fail_line(
            what, id + " refused the login of " + node.prof.user + ": " + login_word_text(word),
            fix);
    }
    return fail_line(
        what,
        id + " does not answer: " + (why.empty() ? "error" : why) + " (" + error_code(word) + ")",
        "see the line of peer " + id);
}

std::uint16_t ask_operator_at(const node_state& node, const std::string& id,
                              const vw::operator_request& q, vw::operator_answer& a,
                              std::string& why) {
    peer_lease peer(node, id);
    std::uint16_t word = peer.error();
    why = peer.why();
    if (word) return word;
    std::vector<std::uint8_t> payload;
    // The check and its probes only look.
    word = peer.exchange(resend::safe, peer_wire::msg_operator, peer_wire::encode(q), payload);
    if (!word && !peer_wire::decode(payload, a)) word = peer->broke("malformed operator answer");
    why = peer->failure();
    return word;
}

check_lines check_peers(const node_state& node) {
    std::vector<std::string> ids;
    for (const auto& entry : node.prof.peers) ids.push_back(entry.first);
    return ask_each(ids, [&node](const std::string& id) { return peer_line(node, id); });
}

check_lines check_mounts(const node_state& node) {
    std::vector<std::future<check_lines>> asked;
    for (const auto& entry : node.prof.mounts) {
        int lpt = entry.first;
        const mount& m = entry.second;
        asked.push_back(
            std::async(std::launch::async, [&node, lpt, &m] { return mount_lines(node, lpt, m); }));
    }
    check_lines out;
    for (auto& a : asked)
        for (auto& line : a.get()) out.push_back(std::move(line));
    return out;
}

}  // namespace velna
