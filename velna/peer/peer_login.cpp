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

namespace {

// A reason is a short line; anything longer is no answer of ours.
constexpr std::size_t login_reason_max = 200;

// The reason as the log and the operator may see it: one line of printable characters.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

}  // namespace

std::uint16_t log_in_at(const peer_node& node, const std::string& peer_id, peer_connection& c) {
    peer_wire::login l;
    l.user = peer_wire::user_of(node.prof.user);
    // The password as last read from its file (read again when the file changes).
    l.password = node.passwords.at(peer_id).text;
    std::vector<std::uint8_t> payload = peer_wire::encode(l), answer;
    std::uint16_t e = c.exchange(peer_wire::msg_login, payload, answer);
    sodium_memzero(payload.data(), payload.size());
    if (e) return e;
    peer_wire::login_answer a;
    if (!peer_wire::decode(answer, a) || a.text.size() > login_reason_max)
        return c.broke("malformed login answer");
    login_answers::answer kept{a.error, one_line(a.text)};
    if (node.login_results.answered(peer_id, kept) && kept.word)
        log_warning(node.prof.node_id, "login of " + node.prof.user + " at " + peer_id +
                                           " refused: " + login_refusal_text(kept) +
                                           "; its requests there are refused");
    return 0;
}

std::string login_word_name(std::uint16_t word) {
    return word == err_security_file   ? "SECURITY FILE FAILURE"
           : word == err_not_logged_in ? "NOT LOGGED IN"
                                       : std::string(security::refusal_text(word));
}

std::string login_word_text(std::uint16_t word) {
    char code[8];
    std::snprintf(code, sizeof code, "%02Xh", word >> 8);
    return login_word_name(word) + " (" + code + ")";
}

std::string login_refusal_text(const login_answers::answer& a) {
    return login_word_text(a.word) + (a.reason.empty() ? "" : ": " + a.reason);
}

}  // namespace velna
