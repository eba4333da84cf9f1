// Paging and selection in a list screen that shows page_size entries from top, with one of
// them selected.
#pragma once
#include <cstdint>

namespace spool {

struct list_cursor {
    int top = 0;
    int sel = 0;
};

// PgUp and PgDn by pages, Up and Down within the page (wrapping inside it); false when the key
// does not apply to a list of n entries, which then stays as it was.
bool page_key(list_cursor& c, int n, int page_size, std::uint16_t key);

}  // namespace spool
