#include "velna/tool/json_answers.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace velna::tool {

namespace {

using nlohmann::json;

std::string text_of(const json& line, const char* key) {
    auto it = line.find(key);
    return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool laid_out_json(const std::string& answer, std::string& out) {
    json j = json::parse(answer, nullptr, false);
    if (j.is_discarded()) return false;
    out = j.dump(2) + "\n";
    return true;
}

std::string socket_check_line(bool answered, const std::string& socket, const std::string& how) {
    json line = {{"check", "velnad at " + socket}};
    if (answered) {
        line["result"] = "ok";
        line["detail"] = "answers (" + how + ")";
        line["fix"] = nullptr;
    } else {
        line["result"] = "FAIL";
        line["detail"] = how;
        line["fix"] = "start this node's velnad, or set VELNA_SOCKET to its socket";
    }
    return line.dump();
}

int show_check(const std::string& own_line, const std::string& node_lines, bool as_json,
               std::ostream& out, std::ostream& err) {
    json lines = json::array({json::parse(own_line)});
    if (!node_lines.empty()) {
        json theirs = json::parse(node_lines, nullptr, false);
        if (!theirs.is_array()) {
            err << "velna: the node's answer is not a check\n";
            return 1;
        }
        for (auto& l : theirs) lines.push_back(std::move(l));
    }
    bool failed = false;
    for (const auto& l : lines) failed = failed || !l.is_object() || text_of(l, "result") == "FAIL";
    if (as_json) {
        out << lines.dump(2) << "\n";
        return failed ? 1 : 0;
    }
    for (const auto& l : lines) {
        if (!l.is_object()) continue;
        std::string result = text_of(l, "result");
        std::string detail = text_of(l, "detail"), fix = text_of(l, "fix");
        result.resize(4, ' ');
        out << result << " " << text_of(l, "check") << (detail.empty() ? "" : ": " + detail)
            << (fix.empty() ? "" : "; fix: " + fix) << "\n";
    }
    return failed ? 1 : 0;
}

}  // namespace velna::tool
