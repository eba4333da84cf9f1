#include "velna/security_client.h"

#include <sodium.h>

#include "platform/link/velna_errors.h"
#include "platform/link/velna_wire_rules.h"
#include "velna/log.h"
#include "velna/peer_client.h"
#include "velna/peer_pool.h"
#include "velna/peer_wire_rules.h"
#include "velna/security_service.h"
#include "velna/security_status.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

// One request to a superstation over a pooled connection; the answer's payload, or the error
// word and why.
std::uint16_t ask_superstation(const node_state& node, const std::string& id, std::uint8_t type,
                               const std::vector<std::uint8_t>& payload, std::vector<std::uint8_t>& answer,
                               std::string& why) {
    peer_lease peer(node, id);
    why = peer.why();
    if (std::uint16_t e = peer.error()) return e;
    std::uint16_t e = peer->exchange(type, payload, answer);
    why = peer->failure();
    return e;
}

vw::drive_map drive_map_of(const profile& p) {
    vw::drive_map m;
    for (const auto& [letter, d] : p.drives) m.push_back({letter, d.path});
    return m;
}

// A file of a drive that is a superstation's share, as that superstation sees its path.
vw::access_answer access_from_here(const node_state& node, const vw::access_query& q) {
    vw::access_answer a;
    char letter = q.path.size() >= 2 && q.path[1] == ':' ? q.path[0] : 0;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    auto it = node.prof.drives.find(letter);
    if (it == node.prof.drives.end()) return a.error = err_invalid_parameter, a;
    peer_wire::access_request r;
    r.user = peer_wire::user_of(node.prof.user);
    r.want = q.want;
    r.path = std::string(1, it->second.share) + q.path.substr(1);
    std::vector<std::uint8_t> answer;
    std::string why;
    if ((a.error = ask_superstation(node, it->second.node, peer_wire::msg_access, peer_wire::encode(r), answer, why)))
        return a;
    if (!peer_wire::decode(answer, a)) a = {}, a.error = err_network;
    return a;
}

vw::operator_answer rights_from_here(const node_state& node, const vw::rights_query& q) {
    if (q.node.empty() || q.node == node.prof.node_id) return rights_here(node, q.user, q.path);
    vw::operator_answer a;
    if (!node.prof.peers.count(q.node))
        return a.error = err_name_not_found, a.text = "no node " + q.node + " in " + node.prof.node_id + "'s [peers]", a;
    peer_wire::rights_request r;
    r.user = peer_wire::user_of(q.user);
    r.path = q.path;
    if (!peer_wire::good_user(r.user)) return a.error = err_invalid_parameter, a.text = "not a user name: " + q.user, a;
    std::vector<std::uint8_t> answer;
    std::string why;
    if ((a.error = ask_superstation(node, q.node, peer_wire::msg_rights, peer_wire::encode(r), answer, why))) {
        a.text = q.node + ": " + (why.empty() ? "no answer" : why);
        return a;
    }
    if (!peer_wire::decode(answer, a)) return a = {}, a.error = err_network, a.text = q.node + ": malformed answer", a;
    if (a.error && a.text.empty()) a.text = q.node + " refused the login of " + q.user;
    return a;
}

}  // namespace

std::uint16_t log_in_at(const node_state& node, const std::string& peer_id, peer_connection& c) {
    peer_wire::login l;
    l.user = peer_wire::user_of(node.prof.user);
    if (auto it = node.passwords.find(peer_id); it != node.passwords.end()) l.password = it->second.text;
    std::vector<std::uint8_t> payload = peer_wire::encode(l), answer;
    std::uint16_t e = c.exchange(peer_wire::msg_login, payload, answer);
    sodium_memzero(payload.data(), payload.size());
    if (e) return e;
    std::uint16_t word = 0;
    if (!peer_wire::decode_word(answer, word)) return c.broke("malformed login answer");
    if (node.login_results.answered(peer_id, word) && word)
        log_warning(node.prof.node_id, "login of " + node.prof.user + " at " + peer_id + " refused: " +
                                           login_word_text(word) + "; its requests there are refused");
    return 0;
}

bool answer_security_local(const node_state& node, const platform::velna_frame& f, std::vector<std::uint8_t>& out,
                           std::string& why) {
    switch (f.type) {
    case vw::msg_drive_map:
        if (!f.payload.empty()) return why = "malformed drive map query", false;
        out = vw::encode(drive_map_of(node.prof));
        return true;
    case vw::msg_access: {
        vw::access_query q;
        if (!vw::decode(f.payload, q)) return why = "malformed access query", false;
        out = vw::encode(access_from_here(node, q));
        return true;
    }
    case vw::msg_rights: {
        vw::rights_query q;
        if (!vw::decode(f.payload, q)) return why = "malformed rights query", false;
        out = vw::encode(rights_from_here(node, q));
        return true;
    }
    default: return why = "unknown message type " + std::to_string(f.type), false;
    }
}

}  // namespace velna
