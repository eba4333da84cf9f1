// What the tool makes of the node's JSON answers: JSON laid out for a person's eye too, and
// `velna check`'s lines with their summary and the exit status they give.
#pragma once
#include <iosfwd>
#include <string>

namespace velna::tool {

// The answer laid out with indents; false when it is not JSON.
bool laid_out_json(const std::string& answer, std::string& out);

// The tool's own line about the socket (id daemon.socket), in the node's JSON form of a line.
std::string socket_check_line(bool answered, const std::string& socket, const std::string& how);

// Prints the check (the tool's own line with the node's lines, a JSON array of them, the
// failures first) as velna(1)'s JSON object or as one line each and a summary line last; the
// exit status: 1 when a line says FAIL (or the lines are not a check), else 0.
int show_check(const std::string& own_line, const std::string& node_lines, bool json,
               std::ostream& out, std::ostream& err);

}  // namespace velna::tool
