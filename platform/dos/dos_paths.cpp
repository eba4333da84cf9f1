// DOS paths to host paths: drive, current directory, `.` and `..`, case-insensitive matching, and
// every open confined to the drive root by the kernel (RESOLVE_IN_ROOT).
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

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

bool names_drive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':';
}

int drive_table::split(std::string_view path, char& drive,
                       std::vector<std::string>& components) const {
    drive = current_;
    if (names_drive(path)) {
        drive = static_cast<char>(upper(path.substr(0, 1))[0]);
        path.remove_prefix(2);
    }
    auto it = drives_.find(drive);
    if (it == drives_.end()) return -dos_error::invalid_drive;
    return split_components(path, it->second.cwd, components);
}

int split_components(std::string_view path, const std::vector<std::string>& cwd,
                     std::vector<std::string>& components) {
    components.clear();
    if (path.empty() || !is_sep(path[0])) components = cwd;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = i;
        while (j < path.size() && !is_sep(path[j])) ++j;
        std::string_view comp = path.substr(i, j - i);
        // "NAME." is "NAME", as DOS reads it.
        if (comp.find_first_not_of('.') != std::string_view::npos)
            while (comp.back() == '.') comp.remove_suffix(1);
        if (comp == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!comp.empty() && comp != ".") {
            components.emplace_back(comp);
        } else if (comp.empty() && i > 0 && j < path.size()) {
            return -dos_error::path_not_found;  // "A\\B"
        }
        i = j + 1;
    }
    return 0;
}

int drive_table::resolve_directory(char drive, const std::vector<std::string>& components,
                                   resolved& out) const {
    auto it = drives_.find(drive);
    if (it == drives_.end()) return -dos_error::invalid_drive;
    out.drive = drive;
    out.root_fd = it->second.root.get();
    out.parent_rel.clear();
    out.leaf.clear();
    out.exists = true;
    int fd = open_in_root(out.root_fd, "", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -dos_error::path_not_found;
    out.parent = unique_fd(fd);
    for (const auto& comp : components) {
        if (has_wildcard(comp)) return -dos_error::path_not_found;
        std::string host = match_name(out.parent.get(), comp);
        if (host.empty()) return -dos_error::path_not_found;
        std::string rel = out.parent_rel.empty() ? host : out.parent_rel + "/" + host;
        fd = open_in_root(out.root_fd, rel, O_RDONLY | O_DIRECTORY);
        if (fd < 0) return -dos_error::path_not_found;
        out.parent = unique_fd(fd);
        out.parent_rel = rel;
    }
    return 0;
}

int drive_table::resolve(std::string_view path, resolved& out) const {
    char drive = 0;
    std::vector<std::string> comps;
    if (int r = split(path, drive, comps); r < 0) {
        // A device needs no drive: PRN without a drive letter is the printer even on a node
        // none of whose drives could be opened.
        if (r != -dos_error::invalid_drive || names_drive(path)) return r;
        if (split_components(path, {}, comps) < 0 || comps.empty() || !device_of(comps.back()))
            return r;
        out.drive = drive;
        out.device = device_of(comps.back());
        return 0;
    }
    if (comps.empty()) return resolve_directory(drive, comps, out);
    std::string last = comps.back();
    comps.pop_back();
    out.device = device_of(last);
    if (int r = resolve_directory(drive, comps, out); r < 0) {
        // A device is there in every directory, even one that does not exist.
        if (out.device && r == -dos_error::path_not_found) {
            out.drive = drive;
            return 0;
        }
        return r;
    }
    if (out.device) return 0;
    if (has_wildcard(last)) return -dos_error::file_not_found;
    std::string host = match_name(out.parent.get(), last);
    out.exists = !host.empty();
    out.leaf = out.exists ? host : upper(last);
    return 0;
}

}  // namespace platform::dos_detail
