// velnad --profile FILE: play VELNA for one node. --new-identity FILE: make this node's key
// pair and print its identity; --show-identity FILE: print it again. --new-key FILE: make a
// shared LAN key, for LANs that do not pin identities yet.
#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/standard_options.h"
#include "velna/base/journal_errors.h"
#include "velna/base/log.h"
#include "velna/daemon.h"
#include "velna/peer/identity.h"
#include "velna/peer/key.h"

namespace {

constexpr cli::program_info velnad_info{
    "velnad",
    "--profile FILE [--log-level LEVEL] [--adopt-spool]\n--new-identity FILE\n--show-identity "
    "FILE\n--new-key FILE",
    "Plays VELNA for one node: the local socket the programs call, and its peers over TCP.",
    "  --profile FILE     run the node that the TOML profile FILE describes, in the foreground\n"
    "  --new-identity FILE\n"
    "                     write this node's new key pair to FILE (mode 0600) and print its\n"
    "                     identity, the line its peers pin\n"
    "  --show-identity FILE\n"
    "                     print the identity of the key pair in FILE again\n"
    "  --new-key FILE     write a new shared LAN key to FILE (mode 0600), for unpinned peers\n"
    "  --log-level LEVEL  error, warning, notice, info (the default) or debug\n"
    "  --adopt-spool      keep spool data files that the spool database does not know (it was\n"
    "                     deleted or emptied) as stored files of their users, queued nowhere;\n"
    "                     without it velnad does not start beside them\n"
    "Under systemd each log line opens with its journal priority, elsewhere with the time.\n",
    8,
    true};

struct velnad_args {
    std::string profile, new_identity, show_identity, new_key, log_level;
    bool adopt_spool = false;
};

// Each option once, in any order; a value may follow as the next word or after '='. What is
// wrong, or empty.
std::string parse(int argc, char** argv, velnad_args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--adopt-spool") {
            if (a.adopt_spool) return "--adopt-spool given twice";
            a.adopt_spool = true;
            continue;
        }
        auto eq = arg.find('=');
        std::string name(arg.substr(0, eq));
        std::string* slot = name == "--profile"         ? &a.profile
                            : name == "--new-identity"  ? &a.new_identity
                            : name == "--show-identity" ? &a.show_identity
                            : name == "--new-key"       ? &a.new_key
                            : name == "--log-level"     ? &a.log_level
                                                        : nullptr;
        if (slot == nullptr)
            return (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + std::string(arg);
        std::string value;
        if (eq != std::string_view::npos)
            value = arg.substr(eq + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        if (value.empty()) return name + " needs a value";
        if (!slot->empty()) return name + " given twice";
        *slot = value;
    }
    // Exactly one thing to do.
    int actions = !a.profile.empty() + !a.new_identity.empty() + !a.show_identity.empty() + !a.new_key.empty();
    if (actions == 0) return "--profile, --new-identity, --show-identity or --new-key is needed";
    if (actions > 1) return "--profile, --new-identity, --show-identity and --new-key do not go together";
    if (a.adopt_spool && a.profile.empty()) return "--adopt-spool goes with --profile";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // Every connection is a thread of its own, and glibc would give them up to eight heaps per
    // core, each keeping what its threads freed: after a load of many prints the node stayed
    // at several times its size. Two heaps shared by all keep it near what is in use.
    mallopt(M_ARENA_MAX, 2);
    velna::journal_errors errors_as_errors;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            const char* only[] = {argv[0], argv[i]};
            return *cli::standard_options(2, only, velnad_info);
        }
    }
    velnad_args a;
    if (std::string wrong = parse(argc, argv, a); !wrong.empty()) {
        std::cerr << "velnad: " << wrong << "\n";
        return cli::usage_error(velnad_info, std::cerr);
    }
    if (!a.log_level.empty()) {
        auto level = velna::parse_log_level(a.log_level);
        if (!level) {
            std::cerr << "velnad: unknown log level " << a.log_level << "\n";
            return cli::usage_error(velnad_info, std::cerr);
        }
        velna::set_log_level(*level);
    }
    if (!a.profile.empty()) return velna::run_node(a.profile, a.adopt_spool);
    std::string error;
    if (!a.new_identity.empty()) {
        std::string text;
        if (!velna::write_new_identity(a.new_identity, text, error)) {
            std::cerr << "velnad: " << error << "\n";
            return 1;
        }
        std::cout << text << "\n";
        return 0;
    }
    if (!a.show_identity.empty()) {
        auto id = velna::node_identity::load(a.show_identity, error);
        if (!id) {
            std::cerr << "velnad: " << error << "\n";
            return 1;
        }
        std::cout << id->text() << "\n";
        return 0;
    }
    if (!velna::write_new_key(a.new_key, error)) {
        std::cerr << "velnad: " << error << "\n";
        return 1;
    }
    return 0;
}
