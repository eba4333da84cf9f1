// Where a node's local socket is, by one rule that velnad and every program share, and whether
// a socket found there may be taken for the node. The rule looks at who the user is, never at
// the session's environment (a system service has no XDG_RUNTIME_DIR):
//   1. VELNA_SOCKET, when it is set;
//   2. /run/velna/LOGIN.sock, when it is there: the node of a system service (velnad@NODE),
//      whose unit makes /run/velna; LOGIN is the user's login name (the user id's digits for an
//      account without one);
//   3. /run/user/UID/velna.sock: the user's own velnad, a user service or started by hand.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view velna_system_folder = "/run/velna";

// The socket of this process's user's node, by the rule above.
std::string velna_socket_path();
// Where the rule leads uid's programs when VELNA_SOCKET is unset (steps 2 and 3).
std::string default_socket_path(uid_t uid);

std::string system_socket_path(uid_t uid);  // /run/velna/LOGIN.sock
std::string user_socket_path(uid_t uid);    // /run/user/UID/velna.sock

// Where velnad listens when its profile names no socket, for the accounts it admits:
// VELNA_SOCKET; else, when /run/velna is velnad's own folder (the system unit's
// RuntimeDirectory), each account's socket there; else its own user's /run/user/UID. Empty,
// with why set, when none of these is there.
std::vector<std::string> velnad_socket_paths(const std::vector<uid_t>& accounts, std::string& why);

// The login name of uid, or its digits when the account has none.
std::string login_name(uid_t uid);
// The user id of a login name; nothing when there is no such account.
std::optional<uid_t> account_of(const std::string& login);

// A socket is taken for the node only where nobody else could have put it: its folder belongs
// to root, to the daemon's account or to this user, and neither its group nor other users may
// write there. Otherwise false, with why set.
bool trusted_socket_folder(const std::string& socket_path, uid_t daemon_uid, std::string& why);

}  // namespace platform
