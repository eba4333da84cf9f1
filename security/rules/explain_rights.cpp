// The explanation's lines, from the same decisions the superstation makes.
#include "security/rules/explain_rights.h"

#include <cstdio>

#include "security/file/attribute_names.h"
#include "security/rules/access_decision.h"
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

std::string user_line(std::string_view user, const user_rights& rights) {
    std::string name(user);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return "user: " + name + ", level " + std::to_string(rights.security) + ", groups " +
           group_list(rights.groups) +
           (rights.record ? ", from its password record\n" : ", from the default record\n");
}

}  // namespace

std::string explain_rights(const rule_set& rules, std::string_view user,
                           const platform::real_name& name) {
    const user_rights rights = rights_of(rules, user);
    const access_decision read = decide_access(rules, name, user, rights, access_mode::read);
    const access_decision write = decide_access(rules, name, user, rights, access_mode::write);
    std::string out = decision_line("read", read.error) + decision_line("write", write.error);
    if (name.error == 0 && name.through_link && !name.dos_path.empty())
        out += "link: " + name.asked + " leads to " + name.dos_path + "\n";
    if (!read.ruled)
        return out + "record: none (" + why_unruled(name) + ")\n" + user_line(user, rights);
    const governing_record& record = read.record;
    return out + record_line(record) + "levels: read " + std::to_string(record.read_security) +
           ", write " + std::to_string(record.write_security) + "\n" +
           "groups: " + group_list(record.groups) + "\n" +
           "owner: " + (record.owner.empty() ? std::string("none") : record.owner) + "\n" +
           attribute_line(record.attribute) + user_line(user, rights);
}

std::string explain_rights(const rule_set& rules, std::string_view user,
                           std::string_view dos_path) {
    return explain_rights(rules, user, named_as_given(dos_path, rules.first_share));
}

}  // namespace security
