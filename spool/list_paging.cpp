/*
 * Turns one key into a new top and selection, testing before anything changes so that a refused
 * key leaves the cursor alone.
 */
#include "spool/list_paging.h"

#include <algorithm>

#include "console/keys.h"

namespace spool {

bool page_key(list_cursor& c, int n, int page_size, std::uint16_t key) {
    namespace k = console::key;
    if (key == k::pgup) {
        if (c.top == 0) return false;
        c.top -= page_size;
        c.sel = c.top;
    } else if (key == k::pgdn) {
        if (c.top + page_size - 1 >= n - 1) return false;
        c.top += page_size;
        c.sel = c.top;
    } else if (key == k::up) {
        if (n == 0) return false;
        // Up from the top entry goes to the page's last filled row: top 12, 12 a page and 20
        // entries give 19.
        if (--c.sel < c.top) c.sel = std::min(c.top + page_size - 1, n - 1);
    } else if (key == k::down) {
        if (n == 0) return false;
        if (++c.sel > c.top + page_size - 1 || c.sel >= n) c.sel = c.top;
    } else {
        return false;
    }
    return true;
}

}  // namespace spool
