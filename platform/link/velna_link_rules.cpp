// The link's questions about the node's security: its shared drives, a decision, an explanation.
#include "platform/link/velna_link.h"

namespace platform {

template <typename Answer, typename Question>
Answer velna_link::ask(std::uint8_t type, const Question& q) {
    Answer a;
    a.error = link_failed_word;
    if (!ensure_connected()) return a;
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    if (!exchange(type, velna_wire::encode(q), answer, timed_out, velna_call_wait) || !velna_wire::decode(answer, a)) {
        a = {};
        a.error = timed_out ? link_timeout_word : link_failed_word;
        drop();
    }
    return a;
}

velna_wire::drive_map velna_link::drive_map() {
    velna_wire::drive_map m;
    if (!ensure_connected()) return m;
    std::vector<std::uint8_t> answer;
    bool timed_out = false;
    if (!exchange(velna_wire::msg_drive_map, {}, answer, timed_out, velna_local_wait) ||
        !velna_wire::decode(answer, m)) {
        m.clear();
        drop();
    }
    return m;
}

velna_wire::access_answer velna_link::ask_access(const velna_wire::access_query& q) {
    return ask<velna_wire::access_answer>(velna_wire::msg_access, q);
}

velna_wire::operator_answer velna_link::ask_rights(const velna_wire::rights_query& q) {
    return ask<velna_wire::operator_answer>(velna_wire::msg_rights, q);
}

}  // namespace platform
