// A file replaced whole: written beside the target under its own write lock, then flushed,
// given the target's attributes and renamed over it, so no one ever sees it half-written or
// unguarded.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/dos/dos_impl.h"

namespace platform {

using namespace dos_detail;

namespace {

// A name no directory search shows (not 8.3) and no other writer picks (O_EXCL on it).
std::string temp_name(unsigned attempt) {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return ".vn-new-" + std::to_string(getpid()) + "-" + std::to_string(ticks) + "-" +
           std::to_string(attempt);
}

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

}  // namespace

int dos_services::create_replacement(std::string_view target) {
    resolved r;
    if (int e = impl_->drives.resolve(target, r); e < 0) return e;
    if (r.device || r.leaf.empty()) return -dos_error::access_denied;
    if (!r.exists && !valid_new_name(r.leaf)) return -dos_error::path_not_found;
    int fd = -1;
    std::string rel;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = temp_name(attempt);
        rel = r.parent_rel.empty() ? name : r.parent_rel + "/" + name;
        fd = open_in_root(r.root_fd, rel, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
        if (fd < 0 && fd != -EEXIST) return -dos_error_of(-fd);
    }
    if (fd < 0) return -dos_error::access_denied;
    open_file f;
    f.fd = unique_fd(fd);
    f.mode = 2;
    f.replacement = true;
    f.replacement_drive = r.drive;
    f.replacement_rel = rel;
    if (int e = impl_->shares.acquire(fd, 2, f.key); e < 0) {
        impl_->close_file(f);
        return e;
    }
    f.shared = true;
    return impl_->add_handle(std::move(f));
}

int dos_services::install_replacement(int handle, std::string_view target) {
    open_file* f = impl_->find(handle);
    if (!f || !f->replacement) return -dos_error::invalid_handle;
    auto fail = [&](int e) {
        impl_->discard_replacement(*f);
        return e;
    };
    resolved r;
    if (int e = impl_->drives.resolve(target, r); e < 0) return fail(e);
    if (r.device || r.leaf.empty() || r.drive != f->replacement_drive)
        return fail(-dos_error::access_denied);
    if (r.exists) {
        int tfd = open_in_root(r.root_fd, r.rel(), O_PATH);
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
    std::string leaf;
    int dfd = impl_->replacement_dir(*f, leaf);
    if (dfd < 0) return fail(-dos_error::path_not_found);
    unique_fd from_dir(dfd);
    if (renameat(dfd, leaf.c_str(), r.parent.get(), r.leaf.c_str()) != 0)
        return fail(-dos_error_of(errno));
    f->replacement = false;
    fsync(r.parent.get());  // the rename itself survives a crash
    return 0;
}

}  // namespace platform
