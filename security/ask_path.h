// The path and password prompt on the input line, and opening or creating the security file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "security/program.h"

namespace security {

namespace open_mode {
inline constexpr int existing = 1;
inline constexpr int existing_or_new = 2;
}  // namespace open_mode

// Asks for a path and a password into the given buffers. Leaves p.state 0, 2 (F4) or 3 (F5).
// Up arrow and Shift-Tab stay in the field. The password keeps its 8 bytes, blanks and control
// characters as NUL.
void ask_path_and_password(vnsecu& p, path_buffer& path, password_bytes& password);

// Asks, then opens p.path_buf (mode 1) or creates it hidden and archive when it does not exist
// (mode 2). On success p.open_handle and p.header are set and the file is at its end. Returns
// p.state: 3 after a refusal, which has been shown and a key read.
std::int16_t open_security_file(vnsecu& p, int mode);

// The path as typed: the bytes up to the first NUL.
std::string path_text(const path_buffer& path);

// A message that ends in "strike any key": shown, one key read, p.state = 3.
void refuse(vnsecu& p, std::string_view message);

// Verifies an open file against a password; a refusal is shown and a key read (p.state = 3).
bool verify_security_file(vnsecu& p, int handle, const password_bytes& password, sec_header& out);

// Sorts the open file when it was changed, then closes it; modified and open_handle become 0.
void sort_and_close(vnsecu& p);

}  // namespace security
