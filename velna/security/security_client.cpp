#include "velna/security/security_client.h"

#include "platform/link/velna_errors.h"
#include "platform/link/velna_wire_rules.h"
#include "velna/base/log.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_pool.h"
#include "velna/peer/peer_wire_rules.h"
#include "velna/security/security_service.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

namespace {

// One question to a superstation over a pooled connection; the answer's payload, or the error
// word and why. Its questions (may this file be opened, what rights has this user) decide
// nothing there, so one whose kept connection has ended is asked again.
std::uint16_t ask_superstation(const security_node& node, const std::string& id, std::uint8_t type,
                               const std::vector<std::uint8_t>& payload, std::vector<std::uint8_t>& answer,
                               std::string& why) {
    peer_lease peer(node, id);
    why = peer.why();
    if (std::uint16_t e = peer.error()) return e;
    std::uint16_t e = peer.exchange(resend::safe, type, payload, answer);
    why = peer->failure();
    return e;
}

// The node's drives that are a superstation's share: its [drives], and at a superstation its
// own [shares] (a [drives] entry of the same letter names the drive its programs have).
vw::drive_map drive_map_of(const profile& p) {
    vw::drive_map m;
    for (const auto& [letter, d] : p.drives) m.push_back({letter, d.path});
    if (p.superstation)
        for (const auto& [letter, folder] : p.shares)
            if (!p.drives.count(letter)) m.push_back({letter, folder});
    return m;
}

// A file of a drive that is a superstation's share, as that superstation sees its path; one of
// this node's own shares is decided here, for its own user.
vw::access_answer access_from_here(const security_node& node, const vw::access_query& q) {
    vw::access_answer a;
    char letter = q.path.size() >= 2 && q.path[1] == ':' ? q.path[0] : 0;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    auto it = node.prof.drives.find(letter);
    if (it == node.prof.drives.end()) {
        if (node.prof.superstation && node.prof.shares.count(letter))
            return access_of_node_user(node, q.want, std::string(1, letter) + q.path.substr(1));
        return a.error = err_invalid_parameter, a;
    }
    peer_wire::access_request r;
    r.user = peer_wire::user_of(node.prof.user);
    r.want = q.want;
    r.path = std::string(1, it->second.share) + q.path.substr(1);
    std::vector<std::uint8_t> answer;
    std::string why;
    if ((a.error = ask_superstation(node, it->second.node, peer_wire::msg_access, peer_wire::encode(r), answer, why)))
        return a;
    if (!peer_wire::decode(answer, a)) a = {}, a.error = err_network;
    // A path the superstation sends the open to is on its share; here it is on this drive.
    if (!a.error && !a.path.empty()) {
        if (a.path.size() < 3 || a.path[0] != it->second.share || a.path[1] != ':' ||
            a.path[2] != '\\') {
            log_warning(node.prof.node_id, it->second.node +
                                               " sent an open to a path off its share " +
                                               std::string(1, it->second.share) + ":");
            return a = {}, a.error = err_network, a;
        }
        a.path[0] = letter;
    }
    return a;
}

vw::operator_answer rights_from_here(const security_node& node, const vw::rights_query& q) {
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

bool answer_security_local(const security_node& node, const platform::velna_frame& f, std::vector<std::uint8_t>& out,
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
