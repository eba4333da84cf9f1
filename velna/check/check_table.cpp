#include "velna/check/check_table.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <set>

namespace velna {

namespace {

using nlohmann::json;

// Every check of a node, run at once: the whole check takes about as long as its slowest entry.
// An entry's name is the id of a line that gives none of its own.
constexpr node_check_entry node_checks[] = {
    {"socket", check_sockets},
    {"profile", check_profile},
    {"clock", check_clock},
    {"node.keys", check_key_files},
    {"peer.pins", check_pins},
    {"peer", check_peers},
    {"mount", check_mounts},
    {"printer", check_printers},
    {"spool.dir", check_spool_dir},
    {"spool.database", check_spool_database},
    {"security.file", check_security_file},
    {"login", check_logins},
    {"drive", check_drives},
};

// What a superstation checks for another node's mount. A drive's probe takes several questions
// with the asker's own steps between them (check_probe.h); a login is answered before any
// request is.
constexpr mount_check_entry mount_checks[] = {
    {"printer", check_mounted_printer},
};

int severity(check_result r) {
    return r == check_result::fail ? 2 : r == check_result::warn ? 1 : 0;
}

const char* result_word(check_result r) {
    switch (r) {
        case check_result::ok:
            return "ok";
        case check_result::warn:
            return "warn";
        case check_result::fail:
            return "FAIL";
    }
    return "FAIL";
}

}  // namespace

check_line ok_line(std::string what, std::string detail) {
    return {check_result::ok, "", std::move(what), std::move(detail), ""};
}

check_line warn_line(std::string what, std::string detail, std::string fix) {
    return {check_result::warn, "", std::move(what), std::move(detail), std::move(fix)};
}

check_line fail_line(std::string what, std::string detail, std::string fix) {
    return {check_result::fail, "", std::move(what), std::move(detail), std::move(fix)};
}

check_line identified(std::string id, check_line line) {
    line.id = std::move(id);
    return line;
}

std::string mode_text(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "mode %04o", mode & 07777);
    return text;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

void order_lines(check_lines& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const check_line& a, const check_line& b) {
        return severity(a.result) > severity(b.result);
    });
    std::set<std::string> taken;
    for (auto& line : lines) {
        std::string id = line.id;
        for (int n = 2; !taken.insert(id).second; ++n) id = line.id + "." + std::to_string(n);
        line.id = id;
    }
}

std::string node_check(const node_state& node) {
    std::vector<std::future<check_lines>> running;
    for (const auto& entry : node_checks)
        running.push_back(std::async(std::launch::async, entry.run, std::cref(node)));
    check_lines all;
    for (std::size_t i = 0; i < running.size(); ++i)
        for (auto& line : running[i].get()) {
            if (line.id.empty()) line.id = node_checks[i].name;
            all.push_back(std::move(line));
        }
    order_lines(all);
    return check_json(all);
}

std::string mount_check_here(const node_state& node, const std::string& asker,
                             const platform::velna_wire::operator_request& q) {
    check_lines all;
    for (const auto& entry : mount_checks)
        for (auto& line : entry.run(node, asker, q)) {
            if (line.id.empty()) line.id = entry.name;
            all.push_back(std::move(line));
        }
    order_lines(all);
    return check_json(all);
}

std::string check_json(const check_lines& lines) {
    // Each line's fields in velna(1)'s order.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& l : lines)
        out.push_back({{"id", l.id},
                       {"status", result_word(l.result)},
                       {"check", l.what},
                       {"detail", l.detail},
                       {"fix", l.fix.empty() ? nlohmann::ordered_json(nullptr)
                                             : nlohmann::ordered_json(l.fix)}});
    return out.dump();
}

bool parse_check_json(const std::string& text, check_lines& lines) {
    json in = json::parse(text, nullptr, false);
    if (!in.is_array()) return false;
    auto text_at = [](const json& l, const char* key) {
        auto it = l.find(key);
        return it != l.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (const auto& l : in) {
        if (!l.is_object()) return false;
        std::string word = text_at(l, "status");
        if (word.empty() || text_at(l, "id").empty() || !l.contains("check") ||
            !l["check"].is_string())
            return false;
        check_line line;
        line.result = word == "ok"     ? check_result::ok
                      : word == "warn" ? check_result::warn
                                       : check_result::fail;
        line.id = text_at(l, "id");
        line.what = text_at(l, "check");
        line.detail = text_at(l, "detail");
        line.fix = text_at(l, "fix");
        lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace velna
