// The one line on standard error that says what a failed start-up tried on this host: the
// socket, the drive's host directory, the variable that chose it. The programs' own texts on
// standard output cannot say it, and they stay as they are.
#pragma once
#include <string>

namespace cli {

// "/run/user/1000/velna.sock (from VELNA_SOCKET): nothing is there", or "... (the default for
// user alice; VELNA_SOCKET is unset): ...", with what is at the path or why it was refused.
std::string velna_socket_hint();

// Where drive letter's files are on this host, and which variable says so; or that none does.
std::string drive_hint(char letter);

// VN_CLOCK's value and what it means for setting the date and time.
std::string clock_hint();

}  // namespace cli
