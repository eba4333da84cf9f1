// vnsecu: maintains a superstation's security file.
#include <cstdio>

#include "cli/standard_options.h"
#include "console/session.h"
#include "platform/screen/display.h"
#include "security/program.h"

namespace {

constexpr cli::program_info vnsecu_info{
    "vnsecu", "",
    "Maintains a superstation's security files: file, directory, password and default records.",
    "The program takes no arguments; it needs an 80 x 25 terminal. F4 ends it.\n"
    "Environment: VN_DRIVE_A .. VN_DRIVE_Z, VN_LPT1 .. VN_LPT3, VN_CLOCK, NO_COLOR, ESCDELAY.\n"};

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::standard_options(argc, argv, vnsecu_info)) return *status;
    auto session = console::open_terminal_session();
    if (!session) return 1;
    try {
        return security::run_vnsecu(*session);
    } catch (const platform::input_closed&) {
        // The terminal went away; the session restores what is left of it as it closes.
        return 1;
    }
}
