// Share arbitration between processes: one open-file-description lock per file and instance, a
// read lock while only readers hold the file here, a write lock while any writer does. The lock
// sits far beyond any file's end so data reads and writes are never blocked by it, and the
// kernel drops it when the process dies.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_impl.h"
#include "platform/dos/share_lock.h"

namespace platform {

int set_share_lock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = share_lock_offset;
    fl.l_len = 1;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return -errno;
    }
    return 0;
}

}  // namespace platform

namespace platform::dos_detail {

namespace {

int set_lock(int fd, short type) {
    return set_share_lock(fd, type);
}

// A descriptor of its own for the lock, read-write where permitted so the lock can be
// strengthened in place when a writer comes.
int open_lock_fd(int data_fd, bool& writable) {
    int fd = ::open(fd_path(data_fd).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    writable = fd >= 0;
    if (fd < 0) fd = ::open(fd_path(data_fd).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
        // No /proc: the handle's own description carries the lock.
        fd = fcntl(data_fd, F_DUPFD_CLOEXEC, 0);
        writable = fd >= 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    }
    return fd;
}

}  // namespace

int share_registry::strengthen(holder& h, int data_fd) {
    int r = set_lock(h.lock_fd.get(), F_WRLCK);
    if (r == 0) {
        h.type = F_WRLCK;
        return 0;
    }
    if (r != -EBADF) return -dos_error::sharing_violation;
    // The lock descriptor was opened read-only (the file was read-only then). Move to a
    // read-write one; the read lock must go first, since ours would conflict with it.
    bool writable = false;
    unique_fd fresh(open_lock_fd(data_fd, writable));
    if (!fresh || !writable) return -dos_error::access_denied;
    set_lock(h.lock_fd.get(), F_UNLCK);
    if (set_lock(fresh.get(), F_WRLCK) == 0) {
        h.lock_fd = std::move(fresh);
        h.type = F_WRLCK;
        return 0;
    }
    set_lock(h.lock_fd.get(), F_RDLCK);
    return -dos_error::sharing_violation;
}

int share_registry::acquire(int data_fd, int mode, share_key& key) {
    struct stat st {};
    if (fstat(data_fd, &st) != 0) return -dos_error_of(errno);
    key = {st.st_dev, st.st_ino};
    bool writer = mode != 0;
    auto it = held_.find(key);
    if (it == held_.end()) {
        bool writable = false;
        unique_fd lock(open_lock_fd(data_fd, writable));
        if (!lock) return -dos_error_of(errno);
        // A write lock needs a descriptor that may write: a file this account may not write
        // cannot be held alone.
        if (int r = set_lock(lock.get(), writer ? F_WRLCK : F_RDLCK); r != 0)
            return r == -EBADF ? -dos_error::access_denied : -dos_error::sharing_violation;
        holder h;
        h.lock_fd = std::move(lock);
        h.type = writer ? F_WRLCK : F_RDLCK;
        (writer ? h.writers : h.readers) = 1;
        held_.emplace(key, std::move(h));
        return 0;
    }
    holder& h = it->second;
    if (writer && h.type != F_WRLCK) {
        if (int r = strengthen(h, data_fd); r < 0) return r;
    }
    ++(writer ? h.writers : h.readers);
    return 0;
}

void share_registry::release(const share_key& key, int mode) {
    auto it = held_.find(key);
    if (it == held_.end()) return;
    holder& h = it->second;
    int& count = mode != 0 ? h.writers : h.readers;
    if (count > 0) --count;
    if (h.readers + h.writers == 0) {
        held_.erase(it);  // closing the descriptor drops the lock
        return;
    }
    if (h.writers == 0 && h.type == F_WRLCK && set_lock(h.lock_fd.get(), F_RDLCK) == 0)
        h.type = F_RDLCK;
}

bool held_elsewhere(int fd) {
    bool writable = false;
    unique_fd probe(open_lock_fd(fd, writable));
    if (!probe) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = share_lock_offset;
    fl.l_len = 1;
    if (fcntl(probe.get(), F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace platform::dos_detail
