// [logins]: each password file by its mode alone, and whether its superstation accepts this
// node's user on a connection made now, with the password as its file says now (read again when
// it changed): the line names the file and when it was read, never the password.
#include <sys/stat.h>

#include "platform/link/velna_errors.h"
#include "velna/base/operator_json.h"
#include "velna/check/ask_each.h"
#include "velna/check/check_table.h"
#include "velna/peer/peer_client.h"
#include "velna/peer/peer_login.h"
#include "velna/security/security_status.h"

namespace velna {

using namespace platform::velna_errors;

namespace {

check_line password_file_line(const std::string& id, const std::string& path) {
    std::string what = "logins." + id + " " + path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail_line(what, "no longer a file the node can read",
                         "put it back: velnad reads it again when it changes");
    std::string mode = mode_text(st.st_mode);
    // Whoever reads it can log in as this node's user: velnad refuses such a file at start.
    if (st.st_mode & (S_IRGRP | S_IROTH))
        return fail_line(what, mode + ": group or others may read it", "chmod 600 " + path);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return warn_line(what, mode + ": group or others may change it", "chmod 600 " + path);
    return ok_line(what, mode);
}

std::string refusal_fix(const node_state& node, const std::string& id,
                        const login_answers::answer& a) {
    const std::string& user = node.prof.user;
    const std::uint16_t word = a.word;
    // Held off for failed logins, the password unread: only waiting helps, and the failures may
    // have been this node's own.
    if (!a.reason.empty())
        return "wait as it says; then see that " + node.prof.logins.at(id) + " holds " + user +
               "'s password at " + id;
    if (word == err_invalid_password)
        return "write " + user + "'s password at " + id + " into " + node.prof.logins.at(id);
    if (word == err_login_security)
        return "log in from the node " + user + "'s password record at " + id +
               " names, or change that record with vnsecu";
    if (word == err_security_file) return "see velna check at " + id + ": its security file";
    return "see velnad's log at " + id;
}

check_line login_line(const node_state& node, const std::string& id) {
    std::string what = "login at " + id + " as " + node.prof.user;
    // The password as its file says now (check_logins read it again), on a connection of its
    // own: its login is made now, by the rules in force there now.
    const std::string tried = " (" + node.passwords.source(id) + ")";
    peer_connection link;
    if (std::uint16_t word = link.open(node, id)) {
        std::string why = link.failure().empty() ? "no link" : link.failure();
        return fail_line(what, id + " does not answer: " + why + " (" + error_code(word) + ")",
                         "see the line of peer " + id);
    }
    auto answers = node.login_results.all();
    auto it = answers.find(id);
    if (it == answers.end())
        return fail_line(what, id + " gave no answer to the login", "see velnad's log at " + id);
    if (it->second.word)
        return fail_line(what,
                         "refused: " + login_refusal_text(it->second) + ", with the password of logins." +
                             id + tried,
                         refusal_fix(node, id, it->second));
    return ok_line(what, "accepted with the password of logins." + id + tried);
}

}  // namespace

check_lines check_logins(const node_state& node) {
    // Each password file looked at once for all the lines; a superstation that does not answer
    // is waited for beside the others.
    node.passwords.read_again(false);
    std::vector<std::string> ids;
    for (const auto& entry : node.prof.logins) ids.push_back(entry.first);
    auto lines_of = [&node](const std::string& id) {
        return check_lines{
            identified("login." + id + ".file", password_file_line(id, node.prof.logins.at(id))),
            identified("login." + id + ".accepted", login_line(node, id))};
    };
    check_lines out;
    for (auto& lines : ask_each(ids, lines_of))
        for (auto& line : lines) out.push_back(std::move(line));
    return out;
}

}  // namespace velna
