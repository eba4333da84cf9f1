// A file replaced whole: written beside the target under its own write lock, then flushed,
// given the target's attributes and renamed over it, so no one ever sees it half-written or
// unguarded. Where the file system allows it the new file has no name until it is complete,
// so a writer killed on the way leaves nothing in the shared directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos/dos_impl.h"

namespace platform {

using namespace dos_detail;

namespace {

void copy_identity(int from_fd, int to_fd, const struct stat& st) {
    std::string from = fd_path(from_fd), to = fd_path(to_fd);
    // Byte for byte, whatever its form and size (Samba's records can be long).
    ssize_t size = getxattr(from.c_str(), "user.DOSATTRIB", nullptr, 0);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 0);
    ssize_t n = size >= 0 ? getxattr(from.c_str(), "user.DOSATTRIB", buf.data(), buf.size()) : -1;
    if (n >= 0)
        setxattr(to.c_str(), "user.DOSATTRIB", buf.data(), static_cast<std::size_t>(n), 0);
    else
        removexattr(to.c_str(), "user.DOSATTRIB");
    if (fchown(to_fd, st.st_uid, st.st_gid) != 0) {
        // Not ours to give away; the file keeps its creator.
    }
}

// An unnamed file in dir, or -1 where the file system has none (the named way is taken then).
int open_unnamed(int dir_fd) {
    for (;;) {
        int fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// A named file in dir that no other writer has (O_EXCL on a fresh name); its name in leaf.
int open_named(int dir_fd, std::string& leaf) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        leaf = replacement_name(attempt);
        int fd = openat(dir_fd, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) return -errno;
    }
    return -EEXIST;
}

// Gives the unnamed file the name leaf in dir; 0 or -errno (EEXIST when the name is taken).
int link_as(int fd, int dir_fd, const std::string& leaf) {
    if (linkat(AT_FDCWD, fd_path(fd).c_str(), dir_fd, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == ENOENT && linkat(fd, "", dir_fd, leaf.c_str(), AT_EMPTY_PATH) == 0) return 0;  // no /proc
    return -errno;
}

// Gives the unnamed file a name of its own in dir, so it can be renamed over the target.
int link_unnamed(int fd, int dir_fd, std::string& leaf) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        leaf = replacement_name(attempt);
        int e = link_as(fd, dir_fd, leaf);
        if (e != -EEXIST) return e;
    }
    return -EEXIST;
}

}  // namespace

int dos_services::create_replacement(std::string_view target) {
    resolved r;
    if (int e = impl_->drives.resolve(target, r); e < 0) return e;
    if (r.device || r.leaf.empty()) return -dos_error::access_denied;
    if (int e = impl_->governed(r, velna_wire::want_write); e < 0) return e;
    if (!r.exists && !valid_new_name(r.leaf)) return -dos_error::path_not_found;
    remove_dead_replacements(r.parent.get());
    open_file f;
    int fd = impl_->unnamed_replacements ? open_unnamed(r.parent.get()) : -1;
    if (fd < 0) fd = open_named(r.parent.get(), f.replacement_leaf);
    if (fd < 0) return fd == -EEXIST ? -dos_error::access_denied : -dos_error_of(-fd);
    f.fd = unique_fd(fd);
    f.mode = 2;
    f.replacement = true;
    f.replacement_drive = r.drive;
    // The directory the target was found in, held: the replacement is named and renamed there.
    f.replacement_dir = std::move(r.parent);
    // Held alone until it is installed, whatever the target's attribute.
    if (int e = impl_->take_share(f, velna_wire::access_answer{}); e < 0) {
        impl_->close_file(f);
        return e;
    }
    return impl_->add_handle(std::move(f));
}

int dos_services::impl::install_target(int handle, std::string_view target, open_file*& f,
                                       resolved& r) {
    f = find(handle);
    if (!f || !f->replacement) return -dos_error::invalid_handle;
    int e = drives.resolve(target, r);
    if (e == 0 && (r.device || r.leaf.empty() || r.drive != f->replacement_drive)) e = -dos_error::access_denied;
    // The rename over target: asked again, as the file it replaces may be another's now.
    if (e == 0) e = governed(r, velna_wire::want_write);
    if (e < 0) discard_replacement(*f);
    return e;
}

int dos_services::install_replacement(int handle, std::string_view target) {
    open_file* f = nullptr;
    resolved r;
    if (int e = impl_->install_target(handle, target, f, r); e < 0) return e;
    auto fail = [&](int e) {
        impl_->discard_replacement(*f);
        return e;
    };
    if (r.exists) {
        int tfd = open_leaf(r, O_PATH);
        if (tfd < 0) return fail(-dos_error::access_denied);
        unique_fd t(tfd);
        struct stat st {};
        if (fstat(tfd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(-dos_error::access_denied);
        // Another process writing the old file would lose its writes to an orphan.
        if (!impl_->shares.holds({st.st_dev, st.st_ino}) && held_elsewhere(tfd))
            return fail(-dos_error::sharing_violation);
        // Attributes first: user xattrs need the write permission that read-only takes away.
        copy_identity(tfd, f->fd.get(), st);
        if (fchmod(f->fd.get(), st.st_mode & 07777) != 0) return fail(-dos_error_of(errno));
    } else if (!valid_new_name(r.leaf)) {
        return fail(-dos_error::path_not_found);
    }
    if (fsync(f->fd.get()) != 0) return fail(-dos_error_of(errno));
    int dfd = impl_->replacement_dir(*f);
    if (dfd < 0) return fail(-dos_error::path_not_found);
    unique_fd dir(dfd);
    if (f->replacement_leaf.empty() && !r.exists) {
        // Nothing to replace: the file gets its own name at once, with no moment in between.
        if (link_as(f->fd.get(), r.parent.get(), r.leaf) == 0) {
            f->replacement = false;
            fsync(r.parent.get());
            return 0;
        }
    }
    if (f->replacement_leaf.empty()) {
        if (int e = link_unnamed(f->fd.get(), dfd, f->replacement_leaf); e < 0) {
            f->replacement_leaf.clear();
            return fail(-dos_error_of(-e));
        }
    }
    if (renameat(dfd, f->replacement_leaf.c_str(), r.parent.get(), r.leaf.c_str()) != 0)
        return fail(-dos_error_of(errno));
    f->replacement = false;
    f->replacement_leaf.clear();
    fsync(r.parent.get());  // the rename itself survives a crash
    return 0;
}

int dos_services::install_new(int handle, std::string_view target) {
    open_file* f = nullptr;
    resolved r;
    if (int e = impl_->install_target(handle, target, f, r); e < 0) return e;
    auto fail = [&](int e) {
        impl_->discard_replacement(*f);
        return e;
    };
    if (r.exists) return fail(-dos_error::file_exists);
    if (!valid_new_name(r.leaf)) return fail(-dos_error::path_not_found);
    if (fsync(f->fd.get()) != 0) return fail(-dos_error_of(errno));
    // A link, never a rename: it fails where another file took the name in the meantime.
    int e = 0;
    if (f->replacement_leaf.empty()) {
        e = link_as(f->fd.get(), r.parent.get(), r.leaf);
    } else {
        int dfd = impl_->replacement_dir(*f);
        if (dfd < 0) return fail(-dos_error::path_not_found);
        unique_fd dir(dfd);
        e = linkat(dfd, f->replacement_leaf.c_str(), r.parent.get(), r.leaf.c_str(), 0) == 0 ? 0 : -errno;
        if (e == 0) {
            unlinkat(dfd, f->replacement_leaf.c_str(), 0);
            f->replacement_leaf.clear();
        }
    }
    if (e == -EEXIST) return fail(-dos_error::file_exists);
    if (e < 0) return fail(-dos_error_of(-e));
    f->replacement = false;
    fsync(r.parent.get());
    return 0;
}

}  // namespace platform
