// --help, --version and unknown options, answered the same way by every binary before it
// looks at its terminal, files or VELNA. Only the first argument is an option: what follows is
// the program's own command tail (a DOS program keeps its arguments as text).
//
// A program's main starts with (and its target links vn_cli):
//     constexpr cli::program_info info{"vnnews", "d", "News board with expiring items.", "", 1, true};
//     if (auto status = cli::standard_options(argc, argv, info)) return *status;
#pragma once
#include <iosfwd>
#include <optional>
#include <string_view>

#include "cli/program_info.h"

namespace cli {

// The suite's version, the same for every binary.
std::string_view suite_version();

void print_help(const program_info& info, std::ostream& out);
void print_version(const program_info& info, std::ostream& out);
// The usage lines on err; the status for a usage error (2).
int usage_error(const program_info& info, std::ostream& err);

// The exit status when argv[1] was --help or -h (0), --version (0), or another option that is
// not in own_options (2, the usage on standard error); nothing when the program goes on.
std::optional<int> standard_options(int argc, const char* const* argv, const program_info& info,
                                    std::initializer_list<std::string_view> own_options = {});

}  // namespace cli
