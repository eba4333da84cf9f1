// A superstation's security file: read now as velnad reads it, without putting it in force, with
// its counts of records and its default record; or why it cannot be read and what is in force.
#include "security/rules/load_rules.h"
#include "velna/check/check_table.h"
#include "velna/security/security_rules.h"

namespace velna {

namespace {

std::string groups_text(std::uint8_t mask) {
    std::string out;
    for (int n = 1; n <= 8; ++n)
        if (mask & (1 << (n - 1))) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out.empty() ? "none" : out;
}

std::string logoff_text(std::uint8_t minutes) {
    if (minutes == 0) return "no logoff";
    if (minutes == 255) return "logoff after each request";
    return "logoff after " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

std::string counts_text(const security::rule_set& r) {
    return std::to_string(r.files.size()) + " file, " + std::to_string(r.directories.size()) +
           " directory, " + std::to_string(r.passwords.size()) + " password records";
}

std::string default_text(const security::default_record& d) {
    return "default record: users level " + std::to_string(d.user_security) + " groups " +
           groups_text(d.user_groups) + "; files attribute " + std::to_string(d.attribute) +
           ", read " + std::to_string(d.read_security) + ", write " +
           std::to_string(d.write_security) + ", groups " + groups_text(d.groups) + "; " +
           logoff_text(d.logoff_timeout);
}

}  // namespace

check_lines check_security_file(const node_state& node) {
    if (!node.prof.superstation || !node.security) return {};
    const security_rules& rules = *node.security;
    std::string what = "security file " + rules.path();
    security::loaded_rules now = rules.read_on_disk();
    if (now.ok())
        return {
            ok_line(what, counts_text(now.rules) + "; " + default_text(now.rules.header.defaults))};
    const bool in_force = rules.current() != nullptr;
    std::string kept =
        in_force ? "; in force: " + rules.summary() : "; no rules in force: no login passes";
    if (now.failure == security::load_failure::in_use) {
        std::string detail = now.message + kept;
        std::string fix = "close it in vnsecu: a change applies once it is closed";
        if (in_force) return {warn_line(what, detail, fix)};
        return {fail_line(what, detail, fix)};
    }
    // velnad keeps what it read before, but refuses to start on such a file.
    return {fail_line(what, now.message + kept,
                      "restore it, or make it again with vnsecu, before velnad restarts")};
}

}  // namespace velna
