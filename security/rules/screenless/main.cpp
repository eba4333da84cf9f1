// Reads a security file and explains one decision, with only the reader and the rules linked:
// security_rules_screenless FILE USER PATH.
#include <cstdio>

#include "security/rules/explain_rights.h"
#include "security/rules/load_rules.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE USER PATH\n", argv[0]);
        return 2;
    }
    security::loaded_rules loaded = security::load_rule_set(argv[1], 'C');
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.message.c_str());
        return 1;
    }
    std::fputs(security::explain_rights(loaded.rules, argv[2], std::string_view(argv[3])).c_str(),
               stdout);
    return 0;
}
