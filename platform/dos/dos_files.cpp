// Functions on names: delete, attributes, make directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_impl.h"

namespace platform {

using namespace dos_detail;

namespace {

// An O_PATH descriptor of an existing name, or -DOS error.
int open_existing(const resolved& r) {
    if (!r.exists) return -dos_error::file_not_found;
    int fd = open_leaf(r, O_PATH);
    return fd < 0 ? -dos_error::file_not_found : fd;
}

}  // namespace

int dos_services::remove(std::string_view path) {
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return e;
    if (r.device || r.leaf.empty()) return -dos_error::access_denied;
    if (int e = impl_->governed(r, velna_wire::want_write); e < 0) return e;
    if (!r.exists) return -dos_error::file_not_found;
    // What the name led to is what goes, links followed: a link in its place since is not it.
    int fd = open_leaf(r, O_PATH);
    if (fd < 0) return fd == -ENOENT ? -dos_error::file_not_found : -dos_error_of(-fd);
    unique_fd f(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0) return -dos_error::file_not_found;
    if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return -dos_error::access_denied;
    // A file another process holds open cannot be deleted under it; this process's own
    // handles do not stand in the way.
    if (!impl_->shares.holds({st.st_dev, st.st_ino}) && held_elsewhere(fd))
        return -dos_error::sharing_violation;
    if (unlinkat(r.parent.get(), r.leaf.c_str(), 0) != 0) return -dos_error_of(errno);
    return 0;
}

int dos_services::get_attributes(std::string_view path) {
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return e;
    if (r.device) return 0;
    if (r.leaf.empty()) return dos_attr::directory;
    int fd = open_existing(r);
    if (fd < 0) return fd;
    unique_fd f(fd);
    return attributes_of(fd);
}

int dos_services::set_attributes(std::string_view path, std::uint8_t attributes) {
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return e;
    if (r.device || r.leaf.empty() || (attributes & dos_attr::volume))
        return -dos_error::access_denied;
    int fd = open_existing(r);
    if (fd < 0) return fd;
    unique_fd f(fd);
    // Shows whether the file is read-only now, which decides if write permission must be lent for
    // the xattr. Example: going from 0x01 to 0x03, the file is made writable, hidden is stored,
    // then the write bits are cleared again.
    int current = attributes_of(fd);
    if (current < 0) return current;
    // The directory bit cannot be given or taken; it may be passed back as read.
    if ((attributes ^ current) & dos_attr::directory) return -dos_error::access_denied;
    // User xattrs need write permission: stored while the file has it, read-only after.
    if (current & dos_attr::read_only) {
        if (int e = apply_read_only(fd, false); e < 0) return e;
    }
    if (int e = store_extra_attributes(fd, attributes); e < 0) {
        // Puts back the read-only state lifted above, so a failed call leaves the file as
        // protected as it was.
        if (current & dos_attr::read_only) apply_read_only(fd, true);
        return e;
    }
    return apply_read_only(fd, attributes & dos_attr::read_only);
}

int dos_services::make_directory(std::string_view path) {
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return e;
    if (r.device || r.leaf.empty() || r.exists) return -dos_error::access_denied;
    if (!valid_new_name(r.leaf)) return -dos_error::path_not_found;
    // 0777 is narrowed by the process umask. A name made by someone else since resolve makes
    // mkdirat fail, and that errno is translated.
    if (mkdirat(r.parent.get(), r.leaf.c_str(), 0777) != 0) return -dos_error_of(errno);
    return 0;
}

}  // namespace platform

namespace platform {

int dos_services::same_file(std::string_view a, std::string_view b) {
    struct stat st[2];
    std::string_view paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        dos_detail::resolved r;
        if (int e = impl_->drives.resolve(paths[i], r); e < 0) return e;
        // A device is not a file, so the answer is 0 at once; when a is the device, b is not even
        // resolved.
        if (r.device) return 0;
        int fd = open_existing(r);
        if (fd < 0) return fd;
        dos_detail::unique_fd f(fd);
        if (fstat(fd, &st[i]) != 0) return -dos_error::access_denied;
    }
    // Device and inode together identify a file, so hard links and two drives mapped onto the same
    // folder compare equal. Both stat results outlive their descriptors, which close at the end of
    // each pass.
    return st[0].st_dev == st[1].st_dev && st[0].st_ino == st[1].st_ino ? 1 : 0;
}

}  // namespace platform
