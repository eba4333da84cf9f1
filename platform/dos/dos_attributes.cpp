// DOS attributes on a POSIX file system: directory from the file type, read-only from the write
// permission, hidden/system/archive in user.DOSATTRIB as "0x%x" text, the form other DOS-facing
// servers on Linux keep, so the files stay interchangeable with them.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

namespace {

constexpr const char* xattr_name = "user.DOSATTRIB";
constexpr std::uint8_t kept_bits = dos_attr::hidden | dos_attr::system | dos_attr::archive;

mode_t process_umask() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
    return 022;
}

}  // namespace

int attributes_of(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -dos_error_of(errno);
    int attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= dos_attr::directory;
    if ((st.st_mode & 0222) == 0) attr |= dos_attr::read_only;
    char buf[32];
    ssize_t n = getxattr(fd_path(fd).c_str(), xattr_name, buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        unsigned long v = std::strtoul(buf, nullptr, 0);
        attr |= static_cast<int>(v & kept_bits);
    }
    return attr;
}

void store_extra_attributes(int fd, std::uint8_t attributes) {
    std::string path = fd_path(fd);
    unsigned bits = attributes & kept_bits;
    if (bits == 0) {
        removexattr(path.c_str(), xattr_name);
        return;
    }
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "0x%x", bits);
    // No extended attributes on this file system: not kept, as on a plain server.
    setxattr(path.c_str(), xattr_name, buf, static_cast<std::size_t>(n), 0);
}

int apply_read_only(int fd, bool read_only) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -dos_error_of(errno);
    mode_t mode = st.st_mode & 07777;
    if (read_only)
        mode &= static_cast<mode_t>(~0222);
    else if ((mode & 0222) == 0)
        mode |= static_cast<mode_t>(0222 & ~process_umask()) | S_IWUSR;
    if (mode == (st.st_mode & 07777)) return 0;
    if (chmod(fd_path(fd).c_str(), mode) != 0) return -dos_error_of(errno);
    return 0;
}

}  // namespace platform::dos_detail
