#include "velna/security/security_service.h"

#include "platform/link/velna_errors.h"
#include "security/rules/access_decision.h"
#include "security/rules/explain_rights.h"
#include "security/rules/private_folder.h"
#include "velna/base/log.h"
#include "velna/peer/peer_wire_rules.h"
#include "velna/security/security_rules.h"

namespace velna {

using namespace platform::velna_errors;

namespace vw = platform::velna_wire;

platform::real_name name_in_shares(const security_node& node, const std::string& dos_path) {
    return platform::dos_services(platform::shares_as_drives(node.prof.shares)).name_of(dos_path);
}

namespace {

// The decisions wanted on name, reading first; the governing record's sharing with them.
vw::access_answer decide_wanted(const security::rule_set& rules, const platform::real_name& name,
                                const std::string& user, const security::user_rights& rights,
                                std::uint8_t want) {
    vw::access_answer a;
    for (auto [bit, mode] : {std::pair{vw::want_read, security::access_mode::read},
                             std::pair{vw::want_write, security::access_mode::write}}) {
        if (!(want & bit) || a.error) continue;
        const security::access_decision d =
            security::decide_access(rules, name, user, rights, mode);
        a.error = d.error;
        a.attribute = d.record.attribute <= vw::sharing::highest ? d.record.attribute
                                                                 : vw::sharing::dos_sharing;
        a.lock_timeout = d.record.lock_timeout;
    }
    return a;
}

// The user's own subdirectory in the shares, made on its first use: 0 or the error word.
std::uint16_t make_private_folder(const security_node& node, const std::string& folder) {
    platform::dos_services shares(platform::shares_as_drives(node.prof.shares));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const platform::real_name there = shares.name_of(folder);
        if (there.error == 0 && there.exists) {
            if (there.directory) return 0;
            break;
        }
        // Another first use may make it at the same moment; then it is there at the next look.
        if (int e = shares.make_directory(folder.substr(0, folder.size() - 1)); e == 0) {
            log_line(node.prof.node_id, "made the private subdirectory " + folder);
            return 0;
        }
    }
    log_warning(node.prof.node_id, "cannot make the private subdirectory " + folder);
    return err_path_not_found;
}

// Where name is opened for user: itself, or what code 5 sends it to once the subdirectory is
// there (made only when the user may have the file there as wanted). 0 or the error word.
std::uint16_t place_of(const security_node& node, const security::rule_set& rules,
                       const std::string& user, const security::user_rights& rights,
                       std::uint8_t want, platform::real_name& name, std::string& sent_to) {
    const security::private_folder sent = security::private_folder_of(rules, name, user);
    if (sent.error) return sent.error;
    if (!sent.sent()) return 0;
    if (sent.path.size() > vw::dos_path_max) return err_path_not_found;
    if (std::uint16_t e =
            decide_wanted(rules, security::named_as_given(sent.path, rules.first_share), user,
                          rights, want)
                .error)
        return e;
    if (std::uint16_t e = make_private_folder(node, sent.folder)) return e;
    name = name_in_shares(node, sent.path);
    sent_to = sent.path;
    return 0;
}

}  // namespace

vw::access_answer access_here(const security_node& node, const std::string& user, const security::user_rights& rights,
                              std::uint8_t want, const std::string& dos_path) {
    vw::access_answer a;
    if (!node.security) return a;
    auto rules = node.security->current();
    if (!rules) return a.error = err_security_file, a;
    // The workstation sent what the name names in its folder of the share; it is resolved here
    // again, in the share itself, and that is what is decided on.
    platform::real_name name = name_in_shares(node, dos_path);
    std::string sent_to;
    if ((a.error = place_of(node, *rules, user, rights, want, name, sent_to))) return a;
    a = decide_wanted(*rules, name, user, rights, want);
    if (!a.error) a.path = sent_to;
    return a;
}

vw::access_answer access_of_node_user(const security_node& node, std::uint8_t want,
                                      const std::string& dos_path) {
    vw::access_answer a;
    if (!node.security) return a;
    auto rules = node.security->current();
    if (!rules) return a.error = err_security_file, a;
    // Its programs answer to velnad by their account, so no password or node is asked.
    return access_here(node, node.prof.user, security::rights_of(*rules, node.prof.user), want,
                       dos_path);
}

vw::operator_answer rights_here(const security_node& node, const std::string& user, const std::string& dos_path) {
    vw::operator_answer a;
    const std::string& me = node.prof.node_id;
    if (!node.prof.superstation) return a.error = err_not_server, a.text = me + " is not a superstation", a;
    if (!node.security) return a.error = err_security_file, a.text = me + " has no security file", a;
    auto rules = node.security->current();
    if (!rules)
        return a.error = err_security_file, a.text = me + "'s security file could not be read yet", a;
    // A private subdirectory not made yet is explained as the file there will be.
    auto resolve = [&](const std::string& path) {
        platform::real_name there = name_in_shares(node, path);
        if (there.error != -platform::dos_error::path_not_found) return there;
        there = security::named_as_given(path, rules->first_share);
        there.exists = false;
        return there;
    };
    a.text = security::explain_rights(*rules, user, name_in_shares(node, dos_path), resolve);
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

std::string plain_file_place(const security_node& node, const std::string& user,
                             const platform::real_name& name, std::uint16_t& refused) {
    refused = 0;
    if (!node.security) return {};
    auto rules = node.security->current();
    if (!rules) return refused = err_security_file, std::string();
    security::user_rights rights = security::rights_of(*rules, user);
    platform::real_name there = name;
    std::string sent_to;
    refused = place_of(node, *rules, user, rights, vw::want_read, there, sent_to);
    return sent_to;
}

bool answer_security_request(const security_node& node, peer_logins& logins, const platform::velna_frame& f,
                             std::vector<std::uint8_t>& out) {
    switch (f.type) {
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
