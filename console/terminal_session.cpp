#include <cerrno>
#include <cstdio>
#include <exception>

#include "console/session.h"
#include "platform/screen/terminal.h"

namespace console {

// A failure here comes before any screen exists, so it is told on standard error.
std::unique_ptr<session> open_terminal_session(console_config config) {
    try {
        auto dos = platform::dos_services::from_env();
        auto display = platform::open_terminal_display();
        std::uint8_t mode = display->video_mode();
        return std::make_unique<session>(std::move(display), std::move(dos), mode, config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.what());
        return nullptr;
    }
}

}  // namespace console
