// The explanation's lines, from the same decisions the superstation makes.
#include "security/rules/explain_rights.h"

#include <cstdio>

#include "platform/link/velna_wire_rules.h"
#include "security/file/attribute_names.h"
#include "security/rules/access_decision.h"
#include "security/rules/private_folder.h"
#include "security/rules/refusal_text.h"
#include "security/rules/rule_keys.h"

namespace security {
namespace {

std::string decision_line(std::string_view what, std::uint16_t error) {
    std::string line(what);
    if (error == 0) return line + ": yes\n";
    char code[8];
    std::snprintf(code, sizeof code, "%02XH", error >> 8);
    return line + ": no (" + code + " " + std::string(refusal_text(error)) + ")\n";
}

std::string group_list(std::uint8_t mask) {
    std::string out;
    for (int n = 1; n <= 8; ++n) {
        if ((mask & (1 << (n - 1))) == 0) continue;
        if (!out.empty()) out += ',';
        out += static_cast<char>('0' + n);
    }
    return out.empty() ? "none" : out;
}

std::string record_line(const governing_record& r) {
    switch (r.kind) {
    case governing_record::source::file: return "record: file " + r.spec + "\n";
    case governing_record::source::directory: return "record: directory " + r.spec + "\n";
    case governing_record::source::default_record: break;
    }
    return "record: default record\n";
}

std::string attribute_line(std::uint8_t code) {
    std::string name = code < attribute_names.size() ? std::string(attribute_names[code]) : "unknown";
    return "attribute: " + std::to_string(code) + " " + name + "\n";
}

std::string retries(std::uint8_t n) {
    return std::to_string(n) + (n == 1 ? " retry" : " retries");
}

// What the record's sharing attribute does to the opens of the file here.
std::string code_line(const governing_record& r, const private_folder& sent,
                      const platform::real_name& name) {
    namespace s = platform::velna_wire::sharing;
    const std::string code = "code " + std::to_string(r.attribute) + ": ";
    const std::string as_dos = "one writer, or any number of readers";
    switch (r.attribute) {
        case s::private_file:
            return code + "one open at a time, across programs and nodes\n";
        case s::free_on_user_close:
            return code +
                   "many opens, one updater; the update right is freed when the updater closes\n";
        case s::implicit_locking:
            return code +
                   "a range read stays locked until its reader reads another, writes or closes; " +
                   "another reader waits up to " + retries(r.lock_timeout) + "\n";
        case s::explicit_locking:
            return code + "writes only to ranges the writer locked; a lock waits up to " +
                   retries(r.lock_timeout) + "\n";
        case s::exclusive_update:
            return code + "update waits up to " + retries(r.lock_timeout) +
                   " for the readers to close; other opens wait as long while it holds the file\n";
        case s::private_folder:
            if (sent.sent()) return code + "opened as " + sent.path + "\n";
            if (name.directory)
                return code + "a file in it is opened in its user's own subdirectory\n";
            return code + "opened where it is, in the user's own subdirectory\n";
        case s::dos_sharing:
            return code + "DOS file sharing: " + as_dos + "\n";
        case s::free_on_all_closes:
            return code +
                   "many opens, one updater; the update right is freed when every open is closed\n";
        case s::no_security_rules:
            return code + "no security rules; " + as_dos + "\n";
        default:
            return code + "as 6, " + as_dos + "\n";
    }
}

std::string user_line(std::string_view user, const user_rights& rights) {
    std::string name(user);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return "user: " + name + ", level " + std::to_string(rights.security) + ", groups " +
           group_list(rights.groups) +
           (rights.record ? ", from its password record\n" : ", from the default record\n");
}

// A path under code 5 whose user's subdirectory is not there yet: what it will name once made.
platform::real_name as_given(const rule_set& rules, const std::string& dos_path) {
    platform::real_name n = named_as_given(dos_path, rules.first_share);
    n.exists = false;
    return n;
}

}  // namespace

std::string explain_rights(const rule_set& rules, std::string_view user,
                           const platform::real_name& name, const name_resolver& resolve) {
    const user_rights rights = rights_of(rules, user);
    const private_folder sent = private_folder_of(rules, name, user);
    const platform::real_name there = !sent.sent() ? name
                                      : resolve    ? resolve(sent.path)
                                                   : as_given(rules, sent.path);
    access_decision read = decide_access(rules, there, user, rights, access_mode::read);
    access_decision write = decide_access(rules, there, user, rights, access_mode::write);
    if (sent.error) read.error = write.error = sent.error;
    std::string out = decision_line("read", read.error) + decision_line("write", write.error);
    if (name.error == 0 && name.through_link && !name.dos_path.empty())
        out += "link: " + name.asked + " leads to " + name.dos_path + "\n";
    if (!read.ruled)
        return out + "record: none (" + why_unruled(there) + ")\n" + user_line(user, rights);
    const governing_record& record = read.record;
    std::string code = code_line(record, sent, there);
    if (sent.sent() && record.attribute != platform::velna_wire::sharing::private_folder)
        code = code_line(governing_record_of(rules, name.dos_path), sent, there) + code;
    if (sent.error) code = "code 5: no subdirectory may bear the name " + std::string(user) + "\n";
    return out + record_line(record) + "levels: read " + std::to_string(record.read_security) +
           ", write " + std::to_string(record.write_security) + "\n" +
           "groups: " + group_list(record.groups) + "\n" +
           "owner: " + (record.owner.empty() ? std::string("none") : record.owner) + "\n" +
           attribute_line(record.attribute) + code + user_line(user, rights);
}

std::string explain_rights(const rule_set& rules, std::string_view user,
                           std::string_view dos_path) {
    return explain_rights(rules, user, named_as_given(dos_path, rules.first_share), {});
}

}  // namespace security
