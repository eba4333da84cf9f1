#include "velna/base/profile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <toml++/toml.h>

#include "platform/link/velna_socket.h"
#include "velna/base/address.h"

namespace velna {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view name_specials = "-_$#@!&%'()^`";
constexpr const char* not_an_address = "not an address A.B.C.D:PORT, [IPv6]:PORT or NAME:PORT";

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || name_specials.find(c) != std::string_view::npos;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Node IDs are matched against upper-cased command lines, so they are kept in upper case.
bool check_node_id(std::string_view raw, const std::string& key, std::string& out,
                   std::string& error) {
    if (raw.empty()) return error = key + ": empty node ID", false;
    if (raw.size() > 15) return error = key + ": node ID longer than 15 characters", false;
    if (!std::all_of(raw.begin(), raw.end(), name_char))
        return error = key + ": node ID may hold only letters, digits and " + std::string(name_specials), false;
    out = upper(raw);
    return true;
}

std::optional<int> lpt_number(std::string_view key) {
    std::string k = upper(key);
    if (k.size() == 4 && k.starts_with("LPT") && k[3] >= '1' && k[3] <= '3') return k[3] - '0';
    return std::nullopt;
}

struct reader {
    fs::path base;
    std::string error;

    std::string path_of(std::string_view p) const {
        fs::path q(p);
        return q.is_absolute() ? q.string() : (base / q).lexically_normal().string();
    }

    bool string_at(const toml::node& n, const std::string& key, std::string& out) {
        auto v = n.value<std::string>();
        if (!n.is_string() || !v) return error = key + ": must be a string", false;
        out = *v;
        return true;
    }
};

// A whole number of units (milliseconds, seconds) from least to most.
bool number_of(const char* units, const toml::node& v, const std::string& key, int least, int most,
               int& out, std::string& error) {
    auto i = v.value<std::int64_t>();
    if (!v.is_integer() || !i || *i < least || *i > most)
        return error = key + ": must be a number of " + units + " from " + std::to_string(least) +
                       " to " + std::to_string(most),
               false;
    out = static_cast<int>(*i);
    return true;
}

bool milliseconds(const toml::node& v, const std::string& key, int least, int most, int& out,
                  std::string& error) {
    return number_of("milliseconds", v, key, least, most, out, error);
}

// Login names of this host; each resolved now, so a typo is refused at start.
bool read_unix_users(const toml::node& v, const std::string& key, profile& p, std::string& error) {
    const toml::array* list = v.as_array();
    if (list == nullptr || list->empty()) return error = key + ": must be a list of login names, such as [\"alice\"]", false;
    for (const toml::node& item : *list) {
        auto name = item.value<std::string>();
        if (!item.is_string() || !name) return error = key + ": must be a list of login names", false;
        auto uid = platform::account_of(*name);
        if (!uid) return error = key + ": no account named " + *name + " on this host", false;
        if (std::find(p.unix_users.begin(), p.unix_users.end(), *uid) != p.unix_users.end())
            return error = key + ": " + *name + " given twice", false;
        p.unix_users.push_back(*uid);
    }
    return true;
}

bool read_node(const toml::table& t, reader& rd, profile& p) {
    bool have_id = false, have_user = false;
    for (auto&& [k, v] : t) {
        std::string key = "node." + std::string(k.str());
        std::string s;
        if (k == "id") {
            if (!rd.string_at(v, key, s) || !check_node_id(s, key, p.node_id, rd.error)) return false;
            have_id = true;
        } else if (k == "user") {
            if (!rd.string_at(v, key, s)) return false;
            if (s.empty()) return rd.error = key + ": empty user name", false;
            if (s.size() > 8) return rd.error = key + ": user name longer than 8 characters", false;
            if (!std::all_of(s.begin(), s.end(), name_char))
                return rd.error = key + ": user name may hold only letters, digits and " + std::string(name_specials), false;
            p.user = s;
            have_user = true;
        } else if (k == "superstation") {
            auto b = v.value<bool>();
            if (!v.is_boolean() || !b) return rd.error = key + ": must be true or false", false;
            p.superstation = *b;
        } else if (k == "edition") {
            if (!rd.string_at(v, key, s)) return false;
            if (s != "full" && s != "redirector")
                return rd.error = key + ": must be \"full\" or \"redirector\"", false;
            p.redirector = s == "redirector";
        } else if (k == "socket") {
            if (!rd.string_at(v, key, s)) return false;
            if (s.empty()) return rd.error = key + ": empty path", false;
            p.socket = rd.path_of(s);
        } else if (k == "unix_users") {
            if (!read_unix_users(v, key, p, rd.error)) return false;
        } else if (k == "listen") {
            net_address a;
            if (!rd.string_at(v, key, s)) return false;
            if (!parse_address(s, a)) return rd.error = key + ": " + not_an_address, false;
            p.listen = s;
        } else if (k == "identity_file") {
            if (!rd.string_at(v, key, s)) return false;
            if (s.empty()) return rd.error = key + ": empty path", false;
            p.identity_file = rd.path_of(s);
        } else if (k == "key_file") {
            if (!rd.string_at(v, key, s)) return false;
            if (s.empty()) return rd.error = key + ": empty path", false;
            p.key_file = rd.path_of(s);
        } else if (k == "clock") {
            if (!rd.string_at(v, key, s)) return false;
            const bool file = !s.empty() && s != "system";
            p.clock = file ? rd.path_of(s) : s;
            // The file is made at the first setting of the date: its folder must be there.
            std::error_code ec;
            std::string folder = fs::path(p.clock).parent_path().string();
            if (file && !fs::is_directory(folder, ec))
                return rd.error = key + ": no folder " + folder, false;
        } else if (k == "spool_dir") {
            if (!rd.string_at(v, key, s)) return false;
            if (s.empty()) return rd.error = key + ": empty path", false;
            p.spool_dir = rd.path_of(s);
        } else if (k == "security_file") {
            if (!rd.string_at(v, key, s)) return false;
            if (s.empty()) return rd.error = key + ": empty path", false;
            p.security_file = rd.path_of(s);
        } else if (k == "peer_timeout_ms") {
            if (!milliseconds(v, key, peer_timeout_min_ms, peer_timeout_max_ms, p.peer_timeout_ms, rd.error)) return false;
        } else if (k == "peer_idle_ms") {
            if (!milliseconds(v, key, peer_idle_min_ms, peer_idle_max_ms, p.peer_idle_ms, rd.error))
                return false;
        } else if (k == "peer_dead_after_s") {
            if (!number_of("seconds", v, key, peer_dead_after_min_s, peer_dead_after_max_s,
                           p.peer_dead_after_s, rd.error))
                return false;
        } else if (k == "security_check_ms") {
            if (!milliseconds(v, key, security_check_min_ms, security_check_max_ms, p.security_check_ms, rd.error))
                return false;
        } else {
            return rd.error = key + ": unknown key", false;
        }
    }
    if (!have_id) return rd.error = "node.id: missing", false;
    if (!have_user) return rd.error = "node.user: missing", false;
    return true;
}

bool read_shares(const toml::table& t, reader& rd, profile& p) {
    for (auto&& [k, v] : t) {
        std::string key = "shares." + std::string(k.str());
        std::string s;
        std::string_view letter = k.str();
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
            return rd.error = key + ": not a drive letter", false;
        if (!rd.string_at(v, key, s)) return false;
        std::string dir = rd.path_of(s);
        std::error_code ec;
        if (s.empty() || !fs::is_directory(dir, ec)) return rd.error = key + ": no directory " + dir, false;
        char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        if (p.shares.count(drive)) return rd.error = key + ": drive given twice", false;
        p.shares[drive] = dir;
    }
    return true;
}

bool read_printers(const toml::table& t, reader& rd, profile& p) {
    for (auto&& [k, v] : t) {
        std::string key = "printers." + std::string(k.str());
        std::string s;
        auto n = lpt_number(k.str());
        if (!n) return rd.error = key + ": not LPT1, LPT2 or LPT3", false;
        if (!rd.string_at(v, key, s)) return false;
        bool known = false;
        for (std::string_view kind : {"file:", "cups:", "command:"})
            known = known || (s.starts_with(kind) && s.size() > kind.size());
        if (!known) return rd.error = key + ": must be file:PATH, cups:QUEUE or command:CMD", false;
        if (p.printers.count(*n)) return rd.error = key + ": port given twice", false;
        // A printer file, like every path of a profile, is relative to the profile's folder.
        if (s.starts_with("file:")) s = "file:" + rd.path_of(s.substr(5));
        p.printers[*n] = s;
    }
    return true;
}

// WS1 = "ADDRESS", or WS1 = { address = "ADDRESS", identity = "..." }.
bool read_peer(const toml::node& v, const std::string& key, reader& rd, peer_entry& e) {
    if (v.is_string()) return rd.string_at(v, key, e.address);
    const toml::table* t = v.as_table();
    if (!t) return rd.error = key + ": must be an address or a table { address, identity }", false;
    for (auto&& [k, field] : *t) {
        std::string fkey = key + "." + std::string(k.str());
        std::string s;
        if (k == "address") {
            if (!rd.string_at(field, fkey, e.address)) return false;
        } else if (k == "identity") {
            identity_digest d{};
            std::string why;
            if (!rd.string_at(field, fkey, s)) return false;
            if (!parse_identity(s, d, why)) return rd.error = fkey + ": " + why, false;
            e.pin = d;
        } else {
            return rd.error = fkey + ": unknown key", false;
        }
    }
    if (e.address.empty()) return rd.error = key + ".address: missing", false;
    return true;
}

bool read_peers(const toml::table& t, reader& rd, profile& p) {
    for (auto&& [k, v] : t) {
        std::string key = "peers." + std::string(k.str());
        std::string id;
        peer_entry e;
        net_address a;
        if (!check_node_id(k.str(), key, id, rd.error) || !read_peer(v, key, rd, e)) return false;
        if (!parse_address(e.address, a))
            return rd.error = key + (v.is_string() ? "" : ".address") + ": " + not_an_address, false;
        if (p.peers.count(id)) return rd.error = key + ": node given twice", false;
        p.peers[id] = std::move(e);
    }
    return true;
}

bool read_mounts(const toml::table& t, reader& rd, profile& p) {
    for (auto&& [k, v] : t) {
        std::string key = "mounts." + std::string(k.str());
        std::string s;
        auto n = lpt_number(k.str());
        if (!n) return rd.error = key + ": not LPT1, LPT2 or LPT3", false;
        if (!rd.string_at(v, key, s)) return false;
        mount m;
        std::string_view node = s;
        if (auto colon = node.find(':'); colon != std::string_view::npos) {
            auto remote = lpt_number(node.substr(colon + 1));
            if (!remote) return rd.error = key + ": must be NODE or NODE:LPTn", false;
            m.remote_lpt = *remote;
            node = node.substr(0, colon);
        }
        if (!check_node_id(node, key, m.node, rd.error)) return false;
        if (p.mounts.count(*n)) return rd.error = key + ": port given twice", false;
        p.mounts[*n] = m;
    }
    return true;
}

// SERVER1 = "clerk-server1.pw": the file of this node's user's password at SERVER1.
bool read_logins(const toml::table& t, reader& rd, profile& p) {
    for (auto&& [k, v] : t) {
        std::string key = "logins." + std::string(k.str());
        std::string id, s;
        if (!check_node_id(k.str(), key, id, rd.error) || !rd.string_at(v, key, s)) return false;
        if (s.empty()) return rd.error = key + ": empty path", false;
        if (p.logins.count(id)) return rd.error = key + ": node given twice", false;
        p.logins[id] = rd.path_of(s);
    }
    return true;
}

std::optional<char> drive_letter(std::string_view s) {
    if (s.size() != 1 || !std::isalpha(static_cast<unsigned char>(s[0]))) return std::nullopt;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// F = { node = "SERVER1", share = "C", path = "/mnt/server1-c" }
bool read_drives(const toml::table& t, reader& rd, profile& p) {
    for (auto&& [k, v] : t) {
        std::string key = "drives." + std::string(k.str());
        auto letter = drive_letter(k.str());
        if (!letter) return rd.error = key + ": not a drive letter", false;
        const toml::table* fields = v.as_table();
        if (!fields) return rd.error = key + ": must be a table { node, share, path }", false;
        shared_drive d;
        bool have_share = false;
        for (auto&& [fk, fv] : *fields) {
            std::string fkey = key + "." + std::string(fk.str());
            std::string s;
            if (fk != "node" && fk != "share" && fk != "path") return rd.error = fkey + ": unknown key", false;
            if (!rd.string_at(fv, fkey, s)) return false;
            if (fk == "node") {
                if (!check_node_id(s, fkey, d.node, rd.error)) return false;
            } else if (fk == "share") {
                auto share = drive_letter(s);
                if (!share) return rd.error = fkey + ": not a drive letter", false;
                d.share = *share;
                have_share = true;
            } else {
                if (s.empty()) return rd.error = fkey + ": empty path", false;
                d.path = rd.path_of(s);
            }
        }
        const char* missing = d.node.empty() ? ".node" : !have_share ? ".share" : d.path.empty() ? ".path" : nullptr;
        if (missing) return rd.error = key + missing + ": missing", false;
        if (p.drives.count(*letter)) return rd.error = key + ": drive given twice", false;
        p.drives[*letter] = d;
    }
    return true;
}

bool check_whole(reader& rd, profile& p) {
    if (p.unix_users.empty()) p.unix_users.push_back(::geteuid());
    if (p.peers.count(p.node_id)) return rd.error = "peers." + p.node_id + ": is this node's own ID", false;
    for (auto& [n, m] : p.mounts)
        if (!p.peers.count(m.node))
            return rd.error = "mounts.LPT" + std::to_string(n) + ": node " + m.node + " is not in [peers]", false;
    if (!p.superstation && !p.shares.empty()) return rd.error = "shares: only a superstation shares drives", false;
    if (!p.superstation && !p.printers.empty()) return rd.error = "printers: only a superstation shares printers", false;
    if (!p.superstation && !p.security_file.empty())
        return rd.error = "node.security_file: only a superstation has a security file", false;
    for (const auto& [id, file] : p.logins)
        if (!p.peers.count(id)) return rd.error = "logins." + id + ": node " + id + " is not in [peers]", false;
    for (const auto& [letter, d] : p.drives)
        if (!p.peers.count(d.node))
            return rd.error = std::string("drives.") + letter + ".node: node " + d.node + " is not in [peers]", false;
    // Each kind of peer needs its own proof: pinned ones this node's identity, the others the
    // shared key.
    for (const auto& [id, e] : p.peers) {
        if (pinned(e) && p.identity_file.empty())
            return rd.error = "node.identity_file: missing; peer " + id + " is pinned, so this node needs its own identity", false;
        if (!pinned(e) && p.key_file.empty())
            return rd.error = "node.key_file: missing; peer " + id + " is not pinned, so this node needs the LAN key", false;
    }
    if (!p.listen.empty() && p.identity_file.empty() && p.key_file.empty())
        return rd.error = "node.identity_file: missing; a node that listens for peers needs its identity or the LAN key", false;
    return true;
}

// The line key ("mounts.LPT1", "drives.F.node") is written on, or the nearest table's above it
// that is there; 0 for none. Names are matched without regard to case, as the profile's are.
int key_line(const toml::table& doc, std::string_view key) {
    const toml::node* at = &doc;
    int line = 0;
    while (!key.empty() && at->is_table()) {
        auto dot = key.find('.');
        std::string part = upper(key.substr(0, dot));
        const toml::node* next = nullptr;
        for (auto&& [k, v] : *at->as_table())
            if (upper(k.str()) == part) next = &v;
        if (next == nullptr) break;
        at = next;
        if (at->source().begin.line > 0) line = static_cast<int>(at->source().begin.line);
        key = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    }
    return line;
}

// "line 4: node.spol_dir: unknown key" for a refusal that names its key first.
std::string with_line(const toml::table& doc, const std::string& error) {
    int line = key_line(doc, std::string_view(error).substr(0, error.find(':')));
    return line > 0 ? "line " + std::to_string(line) + ": " + error : error;
}

}  // namespace

int profile_key_line(const std::string& path, const std::string& key) {
    try {
        return key_line(toml::parse_file(path), key);
    } catch (const toml::parse_error&) {
        return 0;
    }
}

bool load_profile(const std::string& path, profile& out, std::string& error) {
    toml::table doc;
    try {
        doc = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        error = std::string(e.description());
        if (where.line > 0)
            error = "line " + std::to_string(where.line) + ", column " + std::to_string(where.column) +
                    ": " + error;
        return false;
    }
    reader rd{fs::absolute(fs::path(path)).parent_path(), {}};
    profile p;
    bool ok = true;
    bool have_node = false;
    for (auto&& [k, v] : doc) {
        const toml::table* t = v.as_table();
        std::string key(k.str());
        bool known = k == "node" || k == "shares" || k == "printers" || k == "peers" || k == "mounts" ||
                     k == "logins" || k == "drives";
        if (!known) {
            rd.error = key + ": unknown key";
            ok = false;
        } else if (!t) {
            rd.error = key + ": must be a table";
            ok = false;
        } else if (k == "node") {
            have_node = true;
            ok = read_node(*t, rd, p);
        } else if (k == "shares") {
            ok = read_shares(*t, rd, p);
        } else if (k == "printers") {
            ok = read_printers(*t, rd, p);
        } else if (k == "peers") {
            ok = read_peers(*t, rd, p);
        } else if (k == "logins") {
            ok = read_logins(*t, rd, p);
        } else if (k == "drives") {
            ok = read_drives(*t, rd, p);
        } else {
            ok = read_mounts(*t, rd, p);
        }
        if (!ok) break;
    }
    if (ok && !have_node) {
        rd.error = "node: missing";
        ok = false;
    }
    if (ok) ok = check_whole(rd, p);
    if (!ok) {
        error = with_line(doc, rd.error);
        return false;
    }
    out = std::move(p);
    return true;
}

std::uint16_t share_mask(const profile& p) {
    std::uint16_t mask = 0;
    for (const auto& [drive, dir] : p.shares)
        if (drive >= 'A' && drive <= 'P') mask = static_cast<std::uint16_t>(mask | (1u << (drive - 'A')));
    return mask;
}

}  // namespace velna
