// This node's user's password at a superstation, from the file [logins] names: its first line
// without the line end. Never logged, never shown; sent only inside a proven peer channel.
#pragma once
#include <string>

namespace velna {

// Wiped when it goes.
struct login_password {
    std::string text;  // at most 8 printable characters; empty: none
    login_password() = default;
    login_password(const login_password& o) = default;
    login_password& operator=(const login_password& o);
    ~login_password();
};

// The file must be a regular file that neither group nor others can read. error names key.
bool load_login_password(const std::string& path, const std::string& key, login_password& out,
                         std::string& error);

}  // namespace velna
