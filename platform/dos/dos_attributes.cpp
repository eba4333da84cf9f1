// DOS attributes on a POSIX file system: directory from the file type, read-only from the write
// permission, hidden/system/archive in user.DOSATTRIB, read in the text form "0x%x" and in the
// binary form a Samba server keeps. A file that has the binary form keeps it, with its other
// fields, when its attributes change here; any other file gets the text form.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/dos/dos_impl.h"
#include "platform/dos/dosattrib_value.h"

namespace platform::dos_detail {

namespace {

constexpr const char* xattr_name = "user.DOSATTRIB";
constexpr std::uint8_t kept_bits = dos_attr::hidden | dos_attr::system | dos_attr::archive;
// The bits a change here decides in Samba's form; the directory bit and Windows' own stay.
constexpr std::uint32_t set_bits = kept_bits | dos_attr::read_only;
constexpr std::size_t longest_value = 4096;

std::optional<dosattrib_value> read_dosattrib(const std::string& path) {
    std::vector<std::uint8_t> buf(256);
    ssize_t n = getxattr(path.c_str(), xattr_name, buf.data(), buf.size());
    if (n < 0 && errno == ERANGE) {
        ssize_t size = getxattr(path.c_str(), xattr_name, nullptr, 0);
        if (size <= 0 || static_cast<std::size_t>(size) > longest_value) return std::nullopt;
        buf.resize(static_cast<std::size_t>(size));
        n = getxattr(path.c_str(), xattr_name, buf.data(), buf.size());
    }
    if (n <= 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    return parse_dosattrib(buf);
}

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
    if (auto v = read_dosattrib(fd_path(fd))) attr |= static_cast<int>(v->attrib & kept_bits);
    return attr;
}

int store_extra_attributes(int fd, std::uint8_t attributes) {
    std::string path = fd_path(fd);
    dosattrib_value v;
    if (auto old = read_dosattrib(path); old && old->binary) {
        v = *old;
        v.attrib = (old->attrib & ~set_bits) | (attributes & set_bits);
    } else {
        v.attrib = attributes & kept_bits;
        if (v.attrib == 0) {
            if (removexattr(path.c_str(), xattr_name) == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
            return -dos_error_of(errno);
        }
    }
    std::vector<std::uint8_t> bytes = encode_dosattrib(v);
    if (setxattr(path.c_str(), xattr_name, bytes.data(), bytes.size(), 0) == 0) return 0;
    // No extended attributes on this file system: not kept, as on a plain server.
    if (errno == ENOTSUP) return 0;
    return -dos_error_of(errno);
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
