// Finding the governing record and applying its checks.
#include "security/rules/access_decision.h"

#include <optional>

#include "platform/link/velna_errors.h"
#include "security/rules/rule_keys.h"

namespace security {
namespace {

constexpr std::size_t name_width = 8;

// File, directory and default records name their levels alike.
template <typename Record>
governing_record levels_of(const Record& r) {
    governing_record g;
    g.attribute = r.attribute;
    g.read_security = r.read_security;
    g.write_security = r.write_security;
    g.groups = r.groups;
    g.lock_timeout = r.lock_timeout;
    return g;
}

governing_record from_record(const path_rule& rule, governing_record::source kind) {
    governing_record g = levels_of(rule.record);
    g.kind = kind;
    g.offset = rule.offset;
    g.spec = shown_text(rule.record.spec);
    g.owner = shown_text(rule.record.owner);
    return g;
}

// A directory's spec, with the '\' it ends in added where a record lacks it.
std::string directory_key(const file_record& r, char first_share) {
    std::string key = normal_dos_path(shown_text(r.spec), first_share);
    if (key.back() != '\\') key += '\\';
    return key;
}

}  // namespace

governing_record governing_record_of(const rule_set& rules, std::string_view dos_path, char first_share) {
    const std::string path = normal_dos_path(dos_path, first_share);
    for (const path_rule& rule : rules.files)
        if (normal_dos_path(shown_text(rule.record.spec), first_share) == path)
            return from_record(rule, governing_record::source::file);
    const path_rule* deepest = nullptr;
    std::size_t deepest_length = 0;
    for (const path_rule& rule : rules.directories) {
        const std::string spec = directory_key(rule.record, first_share);
        // Every spec ends in '\', so a prefix of the path always ends at one of its components.
        if (spec.size() > path.size() || path.compare(0, spec.size(), spec) != 0) continue;
        if (!deepest || spec.size() > deepest_length) {
            deepest = &rule;
            deepest_length = spec.size();
        }
    }
    if (deepest) return from_record(*deepest, governing_record::source::directory);
    return levels_of(rules.header.defaults);
}

std::uint16_t access_error(const governing_record& record, std::string_view user,
                           const user_rights& rights, access_mode mode) {
    using namespace platform::velna_errors;
    if (!record.owner.empty()) {
        const std::optional<std::string> name = fixed_key(user, name_width);
        const std::optional<std::string> owner = fixed_key(record.owner, name_width);
        if (!name || name != owner) return err_not_owner;
    }
    if (record.groups != 0 && (record.groups & rights.groups) == 0) return err_group_security;
    if (mode == access_mode::read && rights.security < record.read_security) return err_read_security;
    if (mode == access_mode::write && rights.security < record.write_security) return err_write_security;
    return 0;
}

access_decision decide_access(const rule_set& rules, std::string_view dos_path, char first_share,
                              std::string_view user, const user_rights& rights, access_mode mode) {
    access_decision out;
    out.record = governing_record_of(rules, dos_path, first_share);
    out.error = access_error(out.record, user, rights, mode);
    return out;
}

}  // namespace security
