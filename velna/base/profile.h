// A node's profile: what velnad plays for this node, read once at start from TOML.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/link/velna_link.h"
#include "velna/base/identity_text.h"

namespace velna {

struct mount {
    bool operator==(const mount&) const = default;
    std::string node;    // the superstation whose printer the port prints to
    int remote_lpt = 1;  // that superstation's port
};

// Another node of the LAN: where it listens and, when pinned, the identity it must prove.
// An unpinned peer proves only the shared LAN key, so the ID it claims is taken on trust.
struct peer_entry {
    bool operator==(const peer_entry&) const = default;
    std::string address;  // as parse_address reads it
    std::optional<identity_digest> pin;
};

// A drive of this node that is a superstation's share: the DOS layer asks that superstation
// before it opens, creates, deletes or renames a file there.
struct shared_drive {
    bool operator==(const shared_drive&) const = default;
    std::string node;   // the superstation
    char share = 'C';   // its drive letter there
    std::string path;   // the host folder where the share is mounted here
};

struct profile {
    // Two profiles that say the same (velna check tells a changed profile by it).
    bool operator==(const profile&) const = default;
    std::string node_id;  // upper case, 1 to 15 characters
    std::string user;     // 1 to 8 characters
    bool superstation = false;
    bool redirector = false;  // edition "redirector": no server component
    std::string socket;       // local socket path; empty: the shared rule (velnad_socket_paths)
    std::vector<uid_t> unix_users;  // the accounts whose programs may call; velnad's own by default
    std::string listen;       // the address for peers (address.h); empty: no peer listener
    std::string identity_file;  // this node's own key pair
    std::string key_file;       // the shared LAN key, for unpinned peers
    std::string clock;         // as VN_CLOCK
    std::string spool_dir;     // a superstation's spool files and spool state; empty: no spooling
    std::string security_file;  // a superstation's security file, made with VNSECU; empty: none
    int security_check_ms = 1000;  // how often it and the [logins] files are looked at for a change
    int peer_timeout_ms = 3000;
    int peer_idle_ms = 30000;    // an idle connection to a peer is kept this long
    int peer_dead_after_s = 30;  // a peer link silent this long (no probe answered) is dropped
    std::map<char, std::string> shares;        // drive letter to host directory
    std::map<int, std::string> printers;       // 1..3 to "file:", "cups:" or "command:" target
    std::map<std::string, peer_entry> peers;  // by node ID: who may connect, and whom we ask
    std::map<int, mount> mounts;               // this node's LPT 1..3
    std::map<std::string, std::string> logins;  // superstation to the file of this user's password there
    std::map<char, shared_drive> drives;        // this node's drives that are a superstation's share
};

inline constexpr int security_check_min_ms = 50;
inline constexpr int security_check_max_ms = 60000;
inline constexpr int peer_timeout_min_ms = 50;
inline constexpr int peer_timeout_max_ms = 10000;
// The answering side keeps an idle connection 120 s: the asker, which keeps it less, ends it.
inline constexpr int peer_idle_min_ms = 50;
inline constexpr int peer_idle_max_ms = 60000;
// The keepalive probes need a second each (peer_socket.h); a silent link is found in a minute
// by default, and never later than ten minutes.
inline constexpr int peer_dead_after_min_s = 2;
inline constexpr int peer_dead_after_max_s = 600;
// A program's call must outwait the daemon's longest peer conversation.
static_assert(std::chrono::milliseconds(peer_timeout_max_ms) < platform::velna_call_wait);

// A peer pinned here: it and this node talk TLS between their identities.
inline bool pinned(const peer_entry& e) { return e.pin.has_value(); }

// Relative paths are taken from the profile's directory. On a refusal, error names the key,
// after the line it is on: "line 4: node.spol_dir: unknown key".
bool load_profile(const std::string& path, profile& out, std::string& error);
// The line of the profile at path that key is on (or its table, when the key is not written);
// 0 when neither is there.
int profile_key_line(const std::string& path, const std::string& key);

// The 16-bit mask of shared drives: bit 0 = A: ... bit 15 = P:; later drives do not fit.
std::uint16_t share_mask(const profile& p);

}  // namespace velna
