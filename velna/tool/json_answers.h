// What the tool makes of the node's JSON answers: JSON laid out for a person's eye too, and
// `velna check`'s lines with the exit status they give.
#pragma once
#include <iosfwd>
#include <string>

namespace velna::tool {

// The answer laid out with indents; false when it is not JSON.
bool laid_out_json(const std::string& answer, std::string& out);

// The tool's own line about the socket, in the node's JSON form of a check line.
std::string socket_check_line(bool answered, const std::string& socket, const std::string& how);

// Prints check lines (a JSON array of them, the tool's own first) as JSON or as one line each;
// the exit status: 1 when a line says FAIL (or the lines are not a check), else 0.
int show_check(const std::string& own_line, const std::string& node_lines, bool json,
               std::ostream& out, std::ostream& err);

}  // namespace velna::tool
