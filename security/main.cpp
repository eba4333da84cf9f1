// vnsecu: maintains a superstation's security file.
#include <cstdio>

#include "console/session.h"
#include "platform/screen/display.h"
#include "security/program.h"

int main() {
    auto session = console::open_terminal_session();
    if (!session) return 1;
    try {
        return security::run_vnsecu(*session);
    } catch (const platform::input_closed&) {
        // The terminal went away; the session restores what is left of it as it closes.
        return 1;
    }
}
