#include "velna/log.h"

#include <unistd.h>

#include <string>

namespace velna {

void log_line(std::string_view node_id, std::string_view text) {
    std::string line = "velnad";
    if (!node_id.empty()) line += "[" + std::string(node_id) + "]";
    line += ": ";
    // Names in the text may come from the network: no control byte gets into the log.
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        line += (b < 0x20 || b == 0x7F) ? '?' : c;
    }
    line += '\n';
    // One write per line keeps lines of different threads whole.
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace velna
