#include "console/session.h"

namespace console {

session::session(std::unique_ptr<platform::display_backend> display_in,
                 std::unique_ptr<platform::dos_services> dos_in, std::uint8_t mode,
                 console_config config)
    : screen(mode),
      display(std::move(display_in)),
      dos(std::move(dos_in)),
      con(screen, *display, dos->clock(), config),
      files(*dos) {
    screen.attach(display.get());
}

}  // namespace console
