#include <cstdio>

#include "cli/standard_options.h"
#include "console/session.h"
#include "console/vnkeys/vnkeys.h"

namespace {

constexpr cli::program_info vnkeys_info{
    "vnkeys", "",
    "Shows the BIOS key word of every key the terminal delivers, and the glyph and colour charts.",
    "F2 shows the 256 glyphs, F3 the 256 colour attributes, F4 ends the program.\n"
    "Environment: NO_COLOR, ESCDELAY.\n"};

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::standard_options(argc, argv, vnkeys_info)) return *status;
    auto s = console::open_terminal_session();
    if (!s) return 1;
    try {
        return vnkeys::run(s->con);
    } catch (const platform::input_closed&) {
        return 1;
    }
}
