#include "velna/security/security_service.h"

#include "platform/link/velna_errors.h"
#include "security/rules/access_decision.h"
#include "security/rules/explain_rights.h"
#include "velna/peer/peer_wire_rules.h"
#include "velna/security/security_rules.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

platform::real_name name_in_shares(const security_node& node, const std::string& dos_path) {
    return platform::dos_services(platform::shares_as_drives(node.prof.shares)).name_of(dos_path);
}

vw::access_answer access_here(const security_node& node, const std::string& user, const security::user_rights& rights,
                              std::uint8_t want, const std::string& dos_path) {
    vw::access_answer a;
    if (!node.security) return a;
    auto rules = node.security->current();
    if (!rules) return a.error = err_security_file, a;
    // The workstation sent what the name names in its folder of the share; it is resolved here
    // again, in the share itself, and that is what is decided on.
    const platform::real_name name = name_in_shares(node, dos_path);
    for (auto [bit, mode] : {std::pair{vw::want_read, security::access_mode::read},
                             std::pair{vw::want_write, security::access_mode::write}}) {
        if (!(want & bit) || a.error) continue;
        const security::access_decision d =
            security::decide_access(*rules, name, user, rights, mode);
        a.error = d.error;
        a.attribute = d.record.attribute <= vw::sharing::highest ? d.record.attribute
                                                                 : vw::sharing::dos_sharing;
    }
    return a;
}

vw::operator_answer rights_here(const security_node& node, const std::string& user, const std::string& dos_path) {
    vw::operator_answer a;
    const std::string& me = node.prof.node_id;
    if (!node.prof.superstation) return a.error = err_not_server, a.text = me + " is not a superstation", a;
    if (!node.security) return a.error = err_security_file, a.text = me + " has no security file", a;
    auto rules = node.security->current();
    if (!rules)
        return a.error = err_security_file, a.text = me + "'s security file could not be read yet", a;
    a.text = security::explain_rights(*rules, user, name_in_shares(node, dos_path));
    return a;
}

std::uint16_t plain_file_access(const security_node& node, const std::string& user,
                                const platform::real_name& name) {
    if (!node.security) return 0;
    auto rules = node.security->current();
    if (!rules) return err_security_file;
    // The login that let the request through gave the same level and groups.
    security::user_rights rights = security::rights_of(*rules, user);
    return security::decide_access(*rules, name, user, rights, security::access_mode::read).error;
}

bool answer_security_request(const security_node& node, peer_logins& logins, const platform::velna_frame& f,
                             std::vector<std::uint8_t>& out) {
    switch (f.type) {
    case peer_wire::msg_login: {
        peer_wire::login l;
        if (logins.logged_in() || !peer_wire::decode(f.payload, l)) return false;
        out = peer_wire::encode_word(logins.log_in(l));
        return true;
    }
    case peer_wire::msg_access: {
        peer_wire::access_request q;
        if (!peer_wire::decode(f.payload, q)) return false;
        const std::string user = peer_wire::id_of(q.user);
        security::user_rights rights;
        vw::access_answer a;
        if (!(a.error = logins.admit(user, &rights))) a = access_here(node, user, rights, q.want, q.path);
        out = vw::encode(a);
        return true;
    }
    case peer_wire::msg_rights: {
        peer_wire::rights_request q;
        if (!peer_wire::decode(f.payload, q)) return false;
        const std::string user = peer_wire::id_of(q.user);
        // Another node learns the rights only of a user it is logged in as.
        vw::operator_answer a;
        if (!(a.error = logins.admit(user))) a = rights_here(node, user, q.path);
        out = vw::encode(a);
        return true;
    }
    default: return false;
    }
}

}  // namespace velna
