#include "velna/tool/json_answers.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace velna::tool {

namespace {

using json = nlohmann::ordered_json;

std::string text_of(const json& line, const char* key) {
    auto it = line.find(key);
    return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct tally {
    std::size_t lines = 0, failed = 0, warnings = 0;
    void add(const std::string& status) {
        ++lines;
        failed += status == "FAIL";
        warnings += status == "warn";
    }
    std::string text(const char* what) const {
        return std::to_string(lines) + " " + what + ": " + std::to_string(failed) + " failed, " +
               std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    }
};

// "264 checks: 1 failed, 250 warnings; 250 peers: 0 failed, 250 warnings"
std::string summary_of(const json& lines) {
    tally all, peers;
    for (const auto& l : lines) {
        std::string status = text_of(l, "status"), id = text_of(l, "id");
        all.add(status);
        if (id.starts_with("peer.") && id.ends_with(".link")) peers.add(status);
    }
    std::string s = all.text(all.lines == 1 ? "check" : "checks");
    if (peers.lines > 0) s += "; " + peers.text(peers.lines == 1 ? "peer" : "peers");
    return s;
}

}  // namespace

bool laid_out_json(const std::string& answer, std::string& out) {
    json j = json::parse(answer, nullptr, false);
    if (j.is_discarded()) return false;
    out = j.dump(2) + "\n";
    return true;
}

std::string socket_check_line(bool answered, const std::string& socket, const std::string& how) {
    json line = {{"id", "daemon.socket"},
                 {"status", answered ? "ok" : "FAIL"},
                 {"check", "velnad at " + socket},
                 {"detail", answered ? "answers (" + how + ")" : how},
                 {"fix", nullptr}};
    if (!answered) line["fix"] = "start this node's velnad, or set VELNA_SOCKET to its socket";
    return line.dump();
}

int show_check(const std::string& own_line, const std::string& node_lines, bool as_json,
               std::ostream& out, std::ostream& err) {
    json own = json::parse(own_line);
    json lines = json::array();
    if (!node_lines.empty()) {
        lines = json::parse(node_lines, nullptr, false);
        if (!lines.is_array()) {
            err << "velna: the node's answer is not a check\n";
            return 1;
        }
        for (const auto& l : lines)
            if (!l.is_object() || text_of(l, "status").empty() || text_of(l, "id").empty()) {
                err << "velna: the node's answer is not a check\n";
                return 1;
            }
    }
    // The node's failures and warnings come first; the tool's own line goes before what holds.
    auto at = lines.begin();
    while (at != lines.end() && text_of(*at, "status") != "ok") ++at;
    lines.insert(text_of(own, "status") == "ok" ? at : lines.begin(), std::move(own));
    bool failed = false;
    for (const auto& l : lines) failed = failed || text_of(l, "status") == "FAIL";
    const int status = failed ? 1 : 0;
    const std::string summary = summary_of(lines);
    if (as_json) {
        json whole = {{"exit", status}, {"summary", summary}, {"checks", std::move(lines)}};
        out << whole.dump(2) << "\n";
        return status;
    }
    for (const auto& l : lines) {
        std::string result = text_of(l, "status");
        std::string detail = text_of(l, "detail"), fix = text_of(l, "fix");
        result.resize(4, ' ');
        out << result << " " << text_of(l, "check") << (detail.empty() ? "" : ": " + detail)
            << (fix.empty() ? "" : "; fix: " + fix) << "\n";
    }
    out << summary << "\n";
    return status;
}

}  // namespace velna::tool
