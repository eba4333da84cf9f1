#include "velna/check/check_table.h"

#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>

#include "velna/base/operator_json.h"
#include "velna/print/spool_service.h"

namespace velna {

namespace {

using nlohmann::json;

// Every check of a node, run at once: the whole check takes about as long as its slowest entry.
constexpr node_check_entry node_checks[] = {
    {"sockets", check_sockets},
    {"profile", check_profile},
    {"clock", check_clock},
    {"key files", check_key_files},
    {"pins", check_pins},
    {"peers", check_peers},
    {"mounts", check_mounts},
    {"printers", check_printers},
    {"spool_dir", check_spool_dir},
    {"spool database", check_spool_database},
    {"security file", check_security_file},
    {"logins", check_logins},
    {"drives", check_drives},
};

// What a superstation checks for another node's mount. A drive's probe takes several questions
// with the asker's own steps between them (check_probe.h); a login is answered before any
// request is.
constexpr mount_check_entry mount_checks[] = {
    {"mounted printer", check_mounted_printer},
};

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
    return {check_result::ok, std::move(what), std::move(detail), ""};
}

check_line warn_line(std::string what, std::string detail, std::string fix) {
    return {check_result::warn, std::move(what), std::move(detail), std::move(fix)};
}

check_line fail_line(std::string what, std::string detail, std::string fix) {
    return {check_result::fail, std::move(what), std::move(detail), std::move(fix)};
}

std::string mode_text(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "mode %04o", mode & 07777);
    return text;
}

std::string node_check(const node_state& node) {
    std::vector<std::future<check_lines>> running;
    for (const auto& entry : node_checks)
        running.push_back(std::async(std::launch::async, entry.run, std::cref(node)));
    check_lines all;
    for (auto& r : running)
        for (auto& line : r.get()) all.push_back(std::move(line));
    return check_json(all);
}

std::string mount_check_here(const node_state& node, const std::string& asker,
                             const platform::velna_wire::operator_request& q) {
    check_lines all;
    for (const auto& entry : mount_checks)
        for (auto& line : entry.run(node, asker, q)) all.push_back(std::move(line));
    return check_json(all);
}

std::string check_json(const check_lines& lines) {
    json out = json::array();
    for (const auto& l : lines)
        out.push_back({{"result", result_word(l.result)},
                       {"check", l.what},
                       {"detail", l.detail},
                       {"fix", l.fix.empty() ? json(nullptr) : json(l.fix)}});
    // Far more lines than a LAN has peers and printers would be cut, and say so.
    return fitted_dump(out, operator_text_cap,
                       {nullptr, nullptr, false, [](std::size_t n) {
                            return json{{"result", "warn"},
                                        {"check", "velna check"},
                                        {"detail", std::to_string(n) + " more lines left out"},
                                        {"fix", nullptr}};
                        }});
}

bool parse_check_json(const std::string& text, check_lines& lines) {
    json in = json::parse(text, nullptr, false);
    if (!in.is_array()) return false;
    for (const auto& l : in) {
        if (!l.is_object() || !l.contains("result") || !l["result"].is_string() ||
            !l.contains("check") || !l["check"].is_string())
            return false;
        std::string word = l["result"];
        check_line line;
        line.result = word == "ok"     ? check_result::ok
                      : word == "warn" ? check_result::warn
                                       : check_result::fail;
        line.what = l["check"];
        if (l.contains("detail") && l["detail"].is_string()) line.detail = l["detail"];
        if (l.contains("fix") && l["fix"].is_string()) line.fix = l["fix"];
        lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace velna
