#include "velna/check/mount_kind.h"

#include <sys/vfs.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace velna {

namespace {

struct fs_kind {
    std::uint32_t magic;
    const char* name;
};
// Network file systems by their statfs magic, where a folder is the same on many hosts, and
// FUSE, which may serve one.
constexpr fs_kind network_kinds[] = {
    {0x00006969, "nfs"},  {0xFF534D42, "cifs"},  {0xFE534D42, "smb3"}, {0x0000517B, "smb"},
    {0x65735546, "fuse"}, {0x00C36400, "ceph"},  {0x01021997, "9p"},   {0x6B414653, "afs"},
    {0x5346414F, "afs"},  {0x7461636F, "ocfs2"}, {0x01161970, "gfs2"}, {0x0BD00BD0, "lustre"},
};

// A mount point as /proc/self/mountinfo writes it: space, tab, newline and backslash in octal.
std::string unescaped(const std::string& field) {
    auto octal = [&](std::size_t i) { return field[i] >= '0' && field[i] <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

bool under(const std::string& path, const std::string& point) {
    if (point == "/") return true;
    return path.compare(0, point.size(), point) == 0 &&
           (path.size() == point.size() || path[point.size()] == '/');
}

// The file system type the mount table gives for the deepest mount holding folder: "fuse.sshfs".
std::string mounted_type(const std::string& folder) {
    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real) == nullptr) return {};
    std::ifstream table("/proc/self/mountinfo");
    std::string best_point, best_type;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        std::size_t dash = 0;
        while (dash < f.size() && f[dash] != "-") ++dash;
        if (f.size() < 5 || dash + 1 >= f.size()) continue;
        std::string point = unescaped(f[4]);
        // The later of two mounts on one point is the one on top.
        if (under(real, point) && point.size() >= best_point.size()) {
            best_point = point;
            best_type = f[dash + 1];
        }
    }
    return best_type;
}

}  // namespace

std::string network_kind(std::uint32_t magic) {
    for (const auto& k : network_kinds)
        if (k.magic == magic) return k.name;
    return {};
}

std::string mount_kind_of(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return {};
    std::string kind = network_kind(static_cast<std::uint32_t>(fs.f_type));
    if (kind != "fuse") return kind;
    std::string type = mounted_type(folder);
    return type.starts_with("fuse.") ? type : kind;
}

lock_advice locks_advice(const std::string& kind, const std::string& path,
                         const std::string& node) {
    const std::string other = "mount " + node + "'s share at " + path + " over NFS or SMB instead";
    if (kind == "nfs")
        return {"this nfs mount keeps them here (nolock or local_lock)",
                "remount " + path +
                    " without nolock or local_lock (NFS 4.1 or 4.2, hard; NFSv3 needs lockd)"};
    if (kind == "cifs" || kind == "smb3" || kind == "smb")
        return {
            "this " + kind + " mount keeps them here (nobrl)",
            "remount " + path +
                " without nobrl (vers=3.1.1, cache=strict); should it still fail, set oplocks = no "
                "and smb2 leases = no on the Samba share"};
    if (kind == "fuse.bindfs")
        return {"bindfs keeps them here",
                "remount " + path + " with bindfs --enable-lock-forwarding"};
    if (kind == "fuse.sshfs") return {"sshfs cannot forward locks", other};
    if (kind.starts_with("fuse"))
        return {"this " + kind + " file system keeps them here",
                "mount it with lock forwarding (bindfs --enable-lock-forwarding; sshfs cannot "
                "forward locks), or " +
                    other};
    if (kind.empty()) return {"this folder is on this host's own disk", other};
    return {"this " + kind + " mount keeps them here",
            "mount it so that its locks reach " + node + ", or " + other};
}

}  // namespace velna
