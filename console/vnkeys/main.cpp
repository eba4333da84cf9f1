#include <cstdio>

#include "console/session.h"
#include "console/vnkeys/vnkeys.h"

int main() {
    auto s = console::open_terminal_session();
    if (!s) return 1;
    try {
        return vnkeys::run(s->con);
    } catch (const platform::input_closed&) {
        return 1;
    }
}
