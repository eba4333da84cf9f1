// DOS paths to host paths: drive, current directory, `.` and `..` as DOS reads them, then each
// component matched without regard to case and each link followed by hand from the drive's
// root, as the drive's link rule allows, so that what a path names is known before it is
// opened and is then opened in the directory found.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

std::string canonical_or_same(const std::string& p) {
    std::error_code ec;
    auto c = std::filesystem::canonical(p, ec);
    return ec ? p : c.string();
}

std::vector<std::string> split_host(std::string_view rel) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : rel) {
        if (c == '/') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string join(const std::vector<std::string>& parts, std::size_t count, char sep) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

bool has_wildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// As many as the kernel follows on one path.
constexpr int max_links = 40;

bool read_link(int dir_fd, const std::string& name, std::string& target) {
    char buf[PATH_MAX];
    ssize_t n = readlinkat(dir_fd, name.c_str(), buf, sizeof buf);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) return false;
    target.assign(buf, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

int open_in_root(int root_fd, const std::string& rel, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    const char* p = rel.empty() ? "." : rel.c_str();
    for (;;) {
        long fd = syscall(SYS_openat2, root_fd, p, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EINTR && errno != EAGAIN) return -errno;
    }
}

std::string match_name(int dir_fd, const std::string& name) {
    struct stat st {};
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    int dup_fd = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (dup_fd < 0) return {};
    DIR* dir = fdopendir(dup_fd);
    if (!dir) {
        ::close(dup_fd);
        return {};
    }
    std::string best;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
    closedir(dir);
    return best;
}

drive_table::drive_table(const dos_config& config) {
    std::map<char, std::string> roots = config.drives;
    if (roots.empty()) roots['C'] = config.cwd.empty() ? std::string(".") : config.cwd;
    std::string cwd = canonical_or_same(config.cwd.empty() ? std::string(".") : config.cwd);
    std::size_t deepest = 0;
    bool found = false;
    for (const auto& [letter, host] : roots) {
        char l = static_cast<char>(upper(std::string(1, letter))[0]);
        if (l < 'A' || l > 'Z') continue;
        drive_root d;
        d.root = unique_fd(::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!d.root) continue;
        d.links = config.governed_drives.count(l) ? link_rule::beneath : config.links;
        std::string root = canonical_or_same(host);
        bool holds = cwd == root || root == "/" ||
                     (cwd.size() > root.size() && cwd.compare(0, root.size(), root) == 0 &&
                      cwd[root.size()] == '/');
        // On a tie the first letter keeps it.
        if (holds && (!found || root.size() > deepest)) {
            found = true;
            deepest = root.size();
            current_ = l;
            d.cwd = split_host(std::string_view(cwd).substr(root == "/" ? 0 : root.size()));
        }
        drives_[l] = std::move(d);
    }
    // DOS always has a current drive: where no root holds the working directory it is C:, or
    // the first drive there is when C: is not one, so that a name without a drive (a printer
    // port above all) never meets a drive that is not there.
    if (!found && !drives_.empty() && !drives_.count('C')) current_ = drives_.begin()->first;
    // Only the current drive keeps a current directory below its root.
    for (auto& [l, d] : drives_)
        if (l != current_) d.cwd.clear();
}

bool drive_table::exists(char drive) const {
    return drives_.count(static_cast<char>(upper(std::string(1, drive))[0])) != 0;
}

int drive_table::root_fd(char drive, int& fd) const {
    auto it = drives_.find(drive);
    if (it == drives_.end()) return -dos_error::invalid_drive;
    fd = it->second.root.get();
    return 0;
}

std::string drive_table::current_directory(char drive) const {
    auto it = drives_.find(static_cast<char>(upper(std::string(1, drive))[0]));
    if (it == drives_.end()) return {};
    return upper(join(it->second.cwd, it->second.cwd.size(), '\\'));
}

int drive_table::read(std::string_view path, dos_path_name& out) const {
    char drive = current_;
    if (path.size() >= 2 && path[1] == ':') drive = static_cast<char>(upper(path.substr(0, 1))[0]);
    auto it = drives_.find(drive);
    if (it == drives_.end()) return -dos_error::invalid_drive;
    return read_dos_path(path, drive, it->second.cwd, out);
}

int drive_table::split(std::string_view path, char& drive,
                       std::vector<std::string>& components) const {
    dos_path_name name;
    int r = read(path, name);
    drive = name.drive ? name.drive : current_;
    components = std::move(name.components);
    return r;
}

int drive_table::walk(char drive, std::vector<part> parts, bool want_leaf, resolved& out) const {
    auto it = drives_.find(drive);
    if (it == drives_.end()) return -dos_error::invalid_drive;
    const link_rule links = it->second.links;
    out.drive = drive;
    out.root_fd = it->second.root.get();
    out.parent_host.clear();
    out.leaf.clear();
    out.exists = true;
    out.directory = true;
    out.names = 0;
    out.through_link = false;
    unique_fd root(openat(out.root_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return -dos_error::path_not_found;
    // The directories walked into below the root; ".." of a link goes back along them, never
    // through the file system's own "..".
    std::vector<unique_fd> dirs;
    auto here = [&] { return dirs.empty() ? root.get() : dirs.back().get(); };
    std::reverse(parts.begin(), parts.end());  // taken from the back
    int links_followed = 0;
    while (!parts.empty()) {
        part p = std::move(parts.back());
        parts.pop_back();
        if (p.host && (p.name.empty() || p.name == ".")) continue;
        if (p.host && p.name == "..") {
            if (!dirs.empty()) {
                dirs.pop_back();
                out.parent_host.pop_back();
            } else if (links == link_rule::beneath) {
                return -dos_error::access_denied;
            }
            continue;
        }
        const bool leaf = want_leaf && parts.empty();
        struct stat st {};
        std::string host = p.host ? p.name : match_name(here(), p.name);
        if (host.empty() || fstatat(here(), host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!leaf) return -dos_error::path_not_found;
            out.leaf = p.name;
            out.exists = false;
            out.directory = false;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            if (links == link_rule::refused) return -dos_error::access_denied;
            if (++links_followed > max_links) return -dos_error::path_not_found;
            std::string target;
            if (!read_link(here(), host, target)) return -dos_error::path_not_found;
            out.through_link = true;
            if (!target.empty() && target[0] == '/') {
                if (links == link_rule::beneath) return -dos_error::access_denied;
                dirs.clear();
                out.parent_host.clear();
            }
            std::vector<std::string> names = split_host(target);
            for (auto n = names.rbegin(); n != names.rend(); ++n) parts.push_back({*n, true});
            continue;
        }
        if (leaf) {
            out.leaf = host;
            out.directory = S_ISDIR(st.st_mode);
            out.names = S_ISREG(st.st_mode) ? st.st_nlink : 0;
            break;
        }
        if (!S_ISDIR(st.st_mode)) return -dos_error::path_not_found;
        int fd = openat(here(), host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -dos_error::path_not_found;
        dirs.emplace_back(fd);
        out.parent_host.push_back(host);
    }
    out.parent = dirs.empty() ? std::move(root) : std::move(dirs.back());
    out.parent_rel = join(out.parent_host, out.parent_host.size(), '/');
    return 0;
}

int drive_table::resolve_directory(char drive, const std::vector<std::string>& components,
                                   resolved& out) const {
    std::vector<part> parts;
    for (const auto& comp : components) {
        if (has_wildcard(comp)) return -dos_error::path_not_found;
        parts.push_back({comp, false});
    }
    return walk(drive, std::move(parts), false, out);
}

int drive_table::resolve(std::string_view path, resolved& out) const {
    dos_path_name name;
    if (int r = read(path, name); r < 0) {
        // A device needs no drive: PRN without a drive letter is the printer even on a node
        // none of whose drives could be opened.
        dos_path_name bare;
        if (r != -dos_error::invalid_drive || (path.size() >= 2 && path[1] == ':') ||
            read_dos_path(path, current_, {}, bare) < 0 || bare.components.empty() ||
            !device_of(bare.components.back()))
            return r;
        out.drive = current_;
        out.device = device_of(bare.components.back());
        return 0;
    }
    out.asked = name.text();
    const std::vector<std::string>& comps = name.components;
    if (comps.empty()) return resolve_directory(name.drive, comps, out);
    const std::string& last = comps.back();
    out.device = device_of(last);
    if (out.device) {
        // A device is there in every directory, even one that does not exist.
        int r = resolve_directory(name.drive, {comps.begin(), comps.end() - 1}, out);
        out.drive = name.drive;
        return r == -dos_error::path_not_found ? 0 : r;
    }
    std::vector<part> parts;
    for (std::size_t i = 0; i + 1 < comps.size(); ++i) {
        if (has_wildcard(comps[i])) return -dos_error::path_not_found;
        parts.push_back({comps[i], false});
    }
    parts.push_back({last, false});
    if (int r = walk(name.drive, std::move(parts), true, out); r < 0) return r;
    if (has_wildcard(last)) return -dos_error::file_not_found;
    return 0;
}

std::string resolved::dos_path() const {
    std::string out{drive, ':', '\\'};
    for (const auto& host : parent_host) {
        if (!is_dos_name(host)) return {};
        out += upper(host) + "\\";
    }
    if (leaf.empty()) return out;
    if (!is_dos_name(leaf)) return {};
    return out + upper(leaf);
}

real_name resolved::name() const {
    real_name n;
    n.asked = asked;
    n.dos_path = device ? asked : dos_path();
    n.through_link = through_link;
    n.exists = device || exists;
    n.directory = !device && directory;
    n.names = static_cast<unsigned>(names);
    return n;
}

int open_leaf(const resolved& r, int flags, mode_t mode) {
    for (;;) {
        int fd = openat(r.parent.get(), r.leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        return errno == ELOOP ? -EACCES : -errno;
    }
}

}  // namespace platform::dos_detail
