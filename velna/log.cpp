#include "velna/log.h"

#include <unistd.h>

#include <string>

namespace velna {

void log_line(std::string_view node_id, std::string_view text) {
    std::string line = "velnad";
    if (!node_id.empty()) line += "[" + std::string(node_id) + "]";
    line += ": ";
    line += text;
    line += '\n';
    // One write per line keeps lines of different threads whole.
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace velna
