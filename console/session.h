// One program run's machine: video memory, the display that shows it, the DOS services and the
// console and file layer drawn over them.
#pragma once
#include <memory>

#include "console/console.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos.h"
#include "platform/screen/video.h"

namespace console {

struct session {
    session(std::unique_ptr<platform::display_backend> display_in,
            std::unique_ptr<platform::dos_services> dos_in, std::uint8_t mode, console_config config);

    platform::video screen;
    std::unique_ptr<platform::display_backend> display;
    std::unique_ptr<platform::dos_services> dos;
    console con;
    dos_files files;
};

// The real terminal (ncursesw) and the DOS services from the environment.
std::unique_ptr<session> open_terminal_session(console_config config = {});

}  // namespace console
