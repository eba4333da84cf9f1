// What a program says about itself for --help, --version and a usage error.
#pragma once
#include <string_view>

namespace cli {

struct program_info {
    std::string_view name;      // the command, "vndate"
    std::string_view usage;     // argument synopsis after the name; lines after the first start with the name again
    std::string_view summary;   // one sentence
    std::string_view details;   // further lines for --help (options, environment); may be empty
    int man_section = 1;        // where its manual page is
    // Its arguments are DOS-style words ("vndate -X" names a node): only "--" starts an option.
    // Otherwise any first argument that starts with '-' is one.
    bool takes_arguments = false;
};

}  // namespace cli
