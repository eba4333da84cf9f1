// Finding the governing record in the index and applying its checks.
#include "security/rules/access_decision.h"

#include <optional>

#include "platform/dos/dos_path_name.h"
#include "platform/link/velna_errors.h"
#include "platform/link/velna_wire_rules.h"
#include "security/rules/rule_keys.h"

namespace security {
namespace {

using namespace platform::velna_errors;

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

// One look-up for the file, then one per directory from the deepest up: a decision grows with
// the path's depth, never with the number of records.
governing_record record_for(const rule_set& rules, const platform::dos_path_name& path) {
    const std::string text = path.text();
    if (auto f = rules.file_paths.find(text); f != rules.file_paths.end())
        return from_record(rules.files[f->second], governing_record::source::file);
    // "D:\" and each "D:\A\", "D:\A\B\" before the name; the path itself when it is a directory.
    std::size_t end = text.size();
    if (!path.directory || path.components.empty()) end = text.rfind('\\') + 1;
    for (;;) {
        auto d = rules.directory_paths.find(std::string_view(text).substr(0, end));
        if (d != rules.directory_paths.end())
            return from_record(rules.directories[d->second], governing_record::source::directory);
        if (end <= 3) break;
        end = text.rfind('\\', end - 2) + 1;
    }
    return levels_of(rules.header.defaults);
}

}  // namespace

governing_record governing_record_of(const rule_set& rules, std::string_view dos_path) {
    platform::dos_path_name path;
    if (platform::read_dos_path(dos_path, rules.first_share, {}, path) < 0)
        return levels_of(rules.header.defaults);
    return record_for(rules, path);
}

platform::real_name named_as_given(std::string_view dos_path, char first_share) {
    platform::real_name name;
    platform::dos_path_name path;
    name.error = platform::read_dos_path(dos_path, first_share, {}, path);
    if (name.error < 0) return name;
    name.asked = name.dos_path = path.text();
    name.exists = true;
    name.directory = path.directory;
    return name;
}

std::string why_unruled(const platform::real_name& name) {
    using namespace platform::dos_error;
    switch (-name.error) {
        case 0:
            break;
        case invalid_drive:
            return "no such share";
        case access_denied:
            return "a link on the way leads out of the share";
        default:
            return "no such path in the shares";
    }
    if (name.dos_path.empty()) return "a link on the way leads to a name DOS cannot name";
    if (name.exists && !name.directory && name.names > 1)
        return "the file has " + std::to_string(name.names) +
               " names: one name's record cannot rule the others";
    return {};
}

std::uint16_t unruled_error(const platform::real_name& name) {
    using namespace platform::dos_error;
    // As the N request answers the DOS error it meets; the rest is its access denied.
    if (name.error == -path_not_found || name.error == -invalid_drive) return err_path_not_found;
    return why_unruled(name).empty() ? 0 : err_file_not_found;
}

std::uint16_t access_error(const governing_record& record, std::string_view user,
                           const user_rights& rights, access_mode mode) {
    // Concurrency control only: the opens are arbitrated, no one is refused.
    if (record.attribute == platform::velna_wire::sharing::no_security_rules) return 0;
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

access_decision decide_access(const rule_set& rules, const platform::real_name& name,
                              std::string_view user, const user_rights& rights, access_mode mode) {
    access_decision out;
    platform::dos_path_name path;
    if (name.error == -platform::dos_error::path_not_found && !name.asked.empty() &&
        platform::read_dos_path(name.asked, rules.first_share, {}, path) == 0) {
        // A path through a directory that is not there is refused where its rule refuses:
        // otherwise a refused user could tell which directories a forbidden one holds.
        out.ruled = true;
        out.record = record_for(rules, path);
        out.error = access_error(out.record, user, rights, mode);
        if (!out.error) out.error = err_path_not_found;
        return out;
    }
    if ((out.error = unruled_error(name))) return out;
    if (platform::read_dos_path(name.dos_path, rules.first_share, {}, path) < 0)
        return out.error = err_path_not_found, out;
    path.directory = name.directory && !path.components.empty();
    out.ruled = true;
    out.record = record_for(rules, path);
    out.error = access_error(out.record, user, rights, mode);
    return out;
}

access_decision decide_access(const rule_set& rules, std::string_view dos_path,
                              std::string_view user, const user_rights& rights, access_mode mode) {
    return decide_access(rules, named_as_given(dos_path, rules.first_share), user, rights, mode);
}

}  // namespace security
