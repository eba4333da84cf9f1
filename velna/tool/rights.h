// velna rights [NODE] USER PATH: who may open a file at a superstation, and why.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace velna::tool {

// words are what follows "rights". The exit status: 0 when the superstation decided, 1 when it
// could not be asked or has no security file, 2 for bad usage.
int rights_command(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace velna::tool
