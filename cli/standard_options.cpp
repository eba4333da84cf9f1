#include "cli/standard_options.h"

#include <iostream>
#include <string>

namespace cli {

namespace {

void print_usage(const program_info& info, std::ostream& out) {
    std::string_view rest = info.usage;
    bool first = true;
    while (first || !rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        out << (first ? "usage: " : "       ") << info.name << (line.empty() ? "" : " ") << line << "\n";
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        first = false;
    }
}

}  // namespace

std::string_view suite_version() { return VN_SUITE_VERSION; }

void print_help(const program_info& info, std::ostream& out) {
    print_usage(info, out);
    out << info.summary << "\n\n"
        << "  --help             show this text\n"
           "  --version          show the version\n";
    if (!info.details.empty()) out << info.details << (info.details.back() == '\n' ? "" : "\n");
    out << "See " << info.name << "(" << info.man_section << ").\n";
}

void print_version(const program_info& info, std::ostream& out) {
    out << info.name << " " << suite_version() << " (VELNA utilities)\n";
}

int usage_error(const program_info& info, std::ostream& err) {
    print_usage(info, err);
    err << "Try '" << info.name << " --help'.\n";
    return 2;
}

std::optional<int> standard_options(int argc, const char* const* argv, const program_info& info,
                                    std::initializer_list<std::string_view> own_options) {
    if (argc < 2 || argv[1] == nullptr) return std::nullopt;
    std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
        print_help(info, std::cout);
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    if (arg == "--version") {
        print_version(info, std::cout);
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    bool option = info.takes_arguments ? arg.size() > 2 && arg.substr(0, 2) == "--" : arg.size() > 1 && arg[0] == '-';
    if (option) {
        for (auto own : own_options)
            if (arg == own || (arg.size() > own.size() && arg.substr(0, own.size()) == own && arg[own.size()] == '='))
                return std::nullopt;
        std::cerr << info.name << ": unknown option " << arg << "\n";
        return usage_error(info, std::cerr);
    }
    return std::nullopt;
}

}  // namespace cli
