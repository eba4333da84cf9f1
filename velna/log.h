// One line per event on standard error. Never given the key or anything derived from it.
#pragma once
#include <string_view>

namespace velna {

void log_line(std::string_view node_id, std::string_view text);

}  // namespace velna
