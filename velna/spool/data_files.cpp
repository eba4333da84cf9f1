#include "velna/spool/data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/error_text.h"

namespace velna::spool {

namespace {

constexpr mode_t others_write = S_IWGRP | S_IWOTH;

std::string mode_text(mode_t m) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(m & 07777));
    return buf;
}

}  // namespace

std::unique_ptr<spool_folder> spool_folder::open(const std::string& dir, std::string& error) {
    auto refuse = [&](const std::string& why) -> std::unique_ptr<spool_folder> {
        error = "spool directory " + dir + ": " + why;
        return nullptr;
    };
    std::error_code ec;
    std::filesystem::path p(dir);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // mkdir's mode is narrowed by the umask, never widened: 0700 whatever the umask.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return refuse(platform::error_text(errno));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse(platform::error_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return refuse("not a directory");
    }
    if (st.st_mode & others_write) {
        ::close(fd);
        return refuse("can be written by group or others (mode " + mode_text(st.st_mode) + "); chmod 0700 it");
    }
    return std::unique_ptr<spool_folder>(new spool_folder(fd, dir));
}

spool_folder::~spool_folder() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    if (fd_ >= 0) ::close(fd_);
}

std::string spool_folder::path_of(const std::string& user_dir, const std::string& name) const {
    return path_ + "/" + user_dir + "/" + name;
}

int spool_folder::take_lock() {
    int fd = ::openat(fd_, "spool.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return err;
    }
    lock_fd_ = fd;
    return 0;
}

bool spool_folder::check_database(const std::string& name, std::string& error) {
    std::string where = path_ + "/" + name;
    int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = "spool database " + where + ": " + (errno == ELOOP ? "is a symbolic link" : platform::error_text(errno));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok || !S_ISREG(st.st_mode)) {
        error = "spool database " + where + ": not a regular file";
        return false;
    }
    if (st.st_mode & others_write) {
        error = "spool database " + where + ": can be written by group or others (mode " +
                mode_text(st.st_mode) + "); chmod 0600 it";
        return false;
    }
    return true;
}

int spool_folder::user_dir_fd(const std::string& user_dir, bool make) {
    if (user_dir.empty() || user_dir.find('/') != std::string::npos || user_dir == "." || user_dir == "..")
        return -EINVAL;
    if (make && ::mkdirat(fd_, user_dir.c_str(), 0700) != 0 && errno != EEXIST) return -errno;
    int fd = ::openat(fd_, user_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -errno;
    // Folders a careless umask once made open to all are ours alone again.
    struct stat st {};
    if (make && ::fstat(fd, &st) == 0 && (st.st_mode & 077)) ::fchmod(fd, 0700);
    return fd;
}

int spool_folder::open_data(const std::string& user_dir, const std::string& name, int flags) {
    int dfd = user_dir_fd(user_dir, (flags & O_CREAT) != 0);
    if (dfd < 0) return dfd;
    int fd = ::openat(dfd, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    int err = errno;
    ::close(dfd);
    return fd >= 0 ? fd : -err;
}

int spool_folder::remove_data(const std::string& user_dir, const std::string& name) {
    int dfd = user_dir_fd(user_dir, false);
    if (dfd == -ENOENT) return 0;
    if (dfd < 0) return -dfd;
    int r = ::unlinkat(dfd, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    ::close(dfd);
    return r;
}

int spool_folder::sync_user_dir(const std::string& user_dir) {
    int dfd = user_dir_fd(user_dir, false);
    if (dfd < 0) return -dfd;
    int r = ::fsync(dfd) == 0 ? 0 : errno;
    ::close(dfd);
    return r;
}

namespace {

// The names in the folder fd (which this takes), of entries that pass keep; . and .. never.
template <typename Keep>
std::vector<std::string> entries(int fd, Keep keep) {
    std::vector<std::string> out;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return out;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && keep(::dirfd(d), name)) out.push_back(name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool is(int dir, const std::string& name, mode_t type) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           (st.st_mode & S_IFMT) == type;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> spool_folder::data_files() {
    std::vector<std::pair<std::string, std::string>> out;
    int top = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return out;
    auto users =
        entries(top, [](int dir, const std::string& name) { return is(dir, name, S_IFDIR); });
    for (const auto& user : users) {
        int dfd = user_dir_fd(user, false);
        if (dfd < 0) continue;
        for (auto& name :
             entries(dfd, [](int dir, const std::string&n) { return is(dir, n, S_IFREG); }))
            out.emplace_back(user, std::move(name));
    }
    return out;
}

std::uint64_t spool_folder::data_size(const std::string& user_dir, const std::string& name) {
    std::uint64_t size = 0;
    return measure_data(user_dir, name, size) == 0 ? size : 0;
}

int spool_folder::measure_data(const std::string& user_dir, const std::string& name, std::uint64_t& size) {
    size = 0;
    int fd = open_data(user_dir, name, O_RDONLY);
    if (fd < 0) return -fd;
    struct stat st {};
    int r = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (r == 0) size = static_cast<std::uint64_t>(st.st_size);
    ::close(fd);
    return r;
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int sync_fd(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

data_reader::~data_reader() {
    if (fd_ >= 0) ::close(fd_);
}

long data_reader::read_at(std::uint64_t offset, void* buf, std::size_t count) {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const piece& p = pieces_[i];
        if (offset >= p.size) {
            offset -= p.size;
            continue;
        }
        if (fd_ < 0 || open_ != i) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = folder_.open_data(user_dir_, p.name, O_RDONLY);
            open_ = i;
            if (fd_ < 0) return -1;
        }
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, p.size - offset));
        for (;;) {
            ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            // Shorter than it was: what follows it would be printed in the wrong place.
            return got == 0 ? -1 : static_cast<long>(got);
        }
    }
    return 0;
}

}  // namespace velna::spool
