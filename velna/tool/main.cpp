// velna: the operator's tool of a VELNA node.
#include <iostream>

#include "cli/standard_options.h"
#include "velna/tool/velna_tool.h"

namespace {

constexpr cli::program_info velna_info{
    "velna", "print FILE [LPTn] | queue [LPTn] | notices | answer JOB [LPTn] | release JOB [LPTn] | status | check | rights [NODE] USER PATH",
    "The operator's tool of this node's VELNA: print a host file, and see and answer the print queues.",
    "Environment: VELNA_SOCKET (this node's velnad), VN_LPT1 .. VN_LPT3. 'velna' alone lists the commands.\n",
    1, true};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        std::string_view arg = argv[1];
        if (arg == "--version") return *cli::standard_options(argc, argv, velna_info);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return velna::tool::run(args, std::cout, std::cerr);
}
