// The operator's tool that VELNA had on its own screen: print a host file as a program
// prints, and ask the node's velnad about queues, notices and jobs.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace velna::tool {

// Runs one command; the exit status (0 only on success, 2 for bad usage).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velna::tool
