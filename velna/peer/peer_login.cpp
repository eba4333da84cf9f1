#include "velna/peer/peer_login.h"

#include <sodium.h>

#include <cstdio>
#include <vector>

#include "platform/link/velna_errors.h"
#include "security/rules/refusal_text.h"
#include "velna/base/log.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_wire_rules.h"

namespace velna {

using namespace platform::velna_errors;

std::uint16_t log_in_at(const peer_node& node, const std::string& peer_id, peer_connection& c) {
    peer_wire::login l;
    l.user = peer_wire::user_of(node.prof.user);
    // The password as last read from its file (read again when the file changes).
    l.password = node.passwords.at(peer_id).text;
    std::vector<std::uint8_t> payload = peer_wire::encode(l), answer;
    std::uint16_t e = c.exchange(peer_wire::msg_login, payload, answer);
    sodium_memzero(payload.data(), payload.size());
    if (e) return e;
    std::uint16_t word = 0;
    if (!peer_wire::decode_word(answer, word)) return c.broke("malformed login answer");
    if (node.login_results.answered(peer_id, word) && word)
        log_warning(node.prof.node_id, "login of " + node.prof.user + " at " + peer_id +
                                           " refused: " + login_word_text(word) +
                                           "; its requests there are refused");
    return 0;
}

std::string login_word_text(std::uint16_t word) {
    char code[8];
    std::snprintf(code, sizeof code, "%02Xh", word >> 8);
    std::string text = word == err_security_file  ? "SECURITY FILE FAILURE"
                       : word == err_not_logged_in ? "NOT LOGGED IN"
                                                  : std::string(security::refusal_text(word));
    return text + " (" + code + ")";
}

}  // namespace velna
