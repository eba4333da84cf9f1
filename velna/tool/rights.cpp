#include "velna/tool/rights.h"

#include <cstdio>
#include <ostream>

#include "cli/startup_hints.h"
#include "network/net_error_text.h"
#include "platform/link/velna_link.h"

namespace velna::tool {

namespace {

namespace vw = platform::velna_wire;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

int rights_command(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() < 2 || words.size() > 3) {
        err << "velna: rights needs [NODE] USER PATH\nusage: velna rights [NODE] USER PATH\n";
        return 2;
    }
    vw::rights_query q;
    if (words.size() == 3) q.node = upper(words[0]);
    q.user = words[words.size() - 2];
    q.path = words.back();
    if (q.node.size() > vw::node_id_size || q.user.size() > vw::user_name_max || q.path.size() > vw::dos_path_max) {
        err << "velna: rights: a node ID has at most 15 characters, a user name 8 and a path "
            << vw::dos_path_max << "\n";
        return 2;
    }
    platform::velna_link link(platform::velna_socket_path());
    if (link.int2a_ah() == 0) {
        err << "velna: no velnad answers at " << cli::velna_socket_hint() << "\n";
        return 1;
    }
    vw::operator_answer a = link.ask_rights(q);
    if (a.error) {
        char code[8];
        std::snprintf(code, sizeof code, "%02Xh", a.error >> 8);
        while (!a.text.empty() && a.text.back() == '\n') a.text.pop_back();
        err << "velna: " << network::net_error_text(static_cast<std::int8_t>(a.error >> 8)) << " (" << code << ")"
            << (a.text.empty() ? "" : ": " + a.text) << "\n";
        return 1;
    }
    out << a.text;
    return 0;
}

}  // namespace velna::tool
