// vnkeys: shows the BIOS key word of every key pressed, so a user can check that a terminal
// delivers the keys the suite needs.
#pragma once
#include "console/console.h"

namespace vnkeys {

// Runs until F4; returns the exit status.
int run(console::console& con);

}  // namespace vnkeys
