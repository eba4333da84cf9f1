// Handle functions: open, create, create new, close, read, write, seek, commit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_impl.h"

namespace platform {

using namespace dos_detail;

namespace {

// Maps DOS modes 0, 1 and 2 to read, write and both. Any other value would become O_RDWR, so open
// checks the range first.
int access_flags(int mode) { return mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR; }

// Opens the existing regular file r found. The descriptor or -DOS error.
int open_regular(const resolved& r, int flags, bool writing) {
    // O_NONBLOCK so that a FIFO someone left in the tree cannot hang the open.
    int fd = open_leaf(r, flags | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd == -ENOENT ? -dos_error::file_not_found : -dos_error_of(-fd);
    unique_fd f(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -dos_error::access_denied;
    // Read-only is the DOS attribute, so it holds even for a privileged user.
    if (writing && (st.st_mode & 0222) == 0) return -dos_error::access_denied;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return f.release();
}

std::uint8_t wanted_for(int mode) {
    return mode == 0   ? velna_wire::want_read
           : mode == 1 ? velna_wire::want_write
                       : velna_wire::want_read | velna_wire::want_write;
}

// The write itself: count 0 cuts the file at the position; a full disk is a short count.
long write_at_position(int fd, const void* buf, std::size_t count) {
    if (count == 0) {
        off_t pos = lseek(fd, 0, SEEK_CUR);
        if (pos < 0 || ftruncate(fd, pos) != 0) return -dos_error_of(errno);
        return 0;
    }
    const char* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<long>(done) : -dos_error_of(errno);
        if (n == 0) break;  // disk full: DOS reports the short count
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

}  // namespace

int dos_services::open(std::string_view path, int mode) {
    return open_redirected(path, mode, nullptr, nullptr);
}

int dos_services::open_if(std::string_view path, int mode,
                          const std::function<bool(const real_name&)>& allow) {
    return open_redirected(path, mode, nullptr, allow);
}

int dos_services::open_redirected(std::string_view path, int mode,
                                  const std::function<std::string(const real_name&)>& redirect,
                                  const std::function<bool(const real_name&)>& allow) {
    if (mode < 0 || mode > 2) return -dos_error::invalid_access;
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) {
        // What the path would name is asked about all the same: a refusal is the answer where
        // the rule forbids a look, not whether a directory is there.
        if (allow && e == -dos_error::path_not_found && !allow(impl_->unresolved(path, e)))
            return -dos_error::access_denied;
        return e;
    }
    if (r.device) return impl_->open_device(r.device, mode);
    if (r.leaf.empty()) return -dos_error::access_denied;
    velna_wire::access_answer sharing;
    if (int e = impl_->governed(r, wanted_for(mode), sharing); e < 0) return e;
    if (const std::string there = redirect ? redirect(r.name()) : std::string(); !there.empty()) {
        resolved moved;
        if (int e = impl_->drives.resolve(there, moved); e < 0) return e;
        if (moved.drive != r.drive || moved.device || moved.leaf.empty())
            return -dos_error::access_denied;
        r = std::move(moved);
    }
    if (allow && !allow(r.name())) return -dos_error::access_denied;
    if (!r.exists) return -dos_error::file_not_found;
    int fd = open_regular(r, access_flags(mode), mode != 0);
    if (fd < 0) return fd;
    open_file f;
    f.fd = unique_fd(fd);
    f.mode = mode;
    if (int e = impl_->take_share(f, sharing); e < 0) return e;
    return impl_->add_handle(std::move(f));
}

int dos_services::create(std::string_view path, std::uint8_t attributes) {
    if (attributes & (dos_attr::volume | dos_attr::directory)) return -dos_error::access_denied;
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return e;
    if (r.device) return impl_->open_device(r.device, 2);
    if (r.leaf.empty()) return -dos_error::access_denied;
    velna_wire::access_answer sharing;
    if (int e = impl_->governed(r, velna_wire::want_write, sharing); e < 0) return e;
    bool made = false;
    int fd = -1;
    if (!r.exists) {
        if (!valid_new_name(r.leaf)) return -dos_error::path_not_found;
        fd = open_leaf(r, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
        made = fd >= 0;
        if (fd < 0 && fd != -EEXIST) return -dos_error_of(-fd);
    }
    if (fd < 0) fd = open_regular(r, O_RDWR, true);
    if (fd < 0) return fd;
    open_file f;
    f.fd = unique_fd(fd);
    f.mode = 2;
    // Locked before it is emptied, so a file open elsewhere is never truncated under its holder,
    // whatever its sharing lets the opens do together.
    if (int e = impl_->take_share(f, sharing, true); e < 0) {
        if (made) unlinkat(r.parent.get(), r.leaf.c_str(), 0);
        return e;
    }
    const bool emptied = ftruncate(fd, 0) == 0;
    impl_->shares.emptied(f.key);
    if (!emptied) {
        impl_->close_file(f);
        return -dos_error::access_denied;
    }
    if (int e = store_extra_attributes(fd, attributes); e < 0) {
        impl_->close_file(f);
        if (made) unlinkat(r.parent.get(), r.leaf.c_str(), 0);
        return e;
    }
    // The new handle stays writable; read-only applies to later opens.
    apply_read_only(fd, attributes & dos_attr::read_only);
    return impl_->add_handle(std::move(f));
}

int dos_services::create_new(std::string_view path, std::uint8_t attributes) {
    if (attributes & (dos_attr::volume | dos_attr::directory)) return -dos_error::access_denied;
    resolved r;
    if (int e = impl_->drives.resolve(path, r); e < 0) return e;
    if (r.device) return impl_->open_device(r.device, 2);
    if (r.leaf.empty()) return -dos_error::access_denied;
    velna_wire::access_answer sharing;
    if (int e = impl_->governed(r, velna_wire::want_write, sharing); e < 0) return e;
    if (r.exists) return -dos_error::file_exists;
    if (!valid_new_name(r.leaf)) return -dos_error::path_not_found;
    int fd = open_leaf(r, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    if (fd == -EEXIST) return -dos_error::file_exists;
    if (fd < 0) return -dos_error_of(-fd);
    open_file f;
    f.fd = unique_fd(fd);
    f.mode = 2;
    // Someone who opened the new name in the moment since has it now; the file is theirs too,
    // so it stays.
    if (int e = impl_->take_share(f, sharing); e < 0) return e;
    if (int e = store_extra_attributes(fd, attributes); e < 0) {
        impl_->close_file(f);
        unlinkat(r.parent.get(), r.leaf.c_str(), 0);
        return e;
    }
    apply_read_only(fd, attributes & dos_attr::read_only);
    return impl_->add_handle(std::move(f));
}

int dos_services::close(int handle) {
    auto it = impl_->handles.find(handle);
    if (it == impl_->handles.end()) return -dos_error::invalid_handle;
    int r = impl_->close_file(it->second);
    // The entry goes even when close_file reports an error, such as a print job that failed at its
    // end, so the handle number is free again and must not be closed twice.
    impl_->handles.erase(it);
    return r;
}

long dos_services::read(int handle, void* buf, std::size_t count) {
    open_file* f = impl_->find(handle);
    if (!f) return -dos_error::invalid_handle;
    if (f->device) return 0;
    if (f->mode == 1) return -dos_error::access_denied;
    if (int e = impl_->before_read(*f, count); e < 0) return e;
    for (;;) {
        ssize_t n = ::read(f->fd.get(), buf, count);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -dos_error_of(errno);
    }
}

long dos_services::write(int handle, const void* buf, std::size_t count) {
    open_file* f = impl_->find(handle);
    if (!f) return -dos_error::invalid_handle;
    if (f->device == device_nul) return static_cast<long>(count);
    if (f->sink) return count ? f->sink->write(buf, count) : 0;
    if (f->mode == 0) return -dos_error::access_denied;
    byte_range touched;
    if (int e = impl_->before_write(*f, count, touched); e < 0) return e;
    long written = write_at_position(f->fd.get(), buf, count);
    impl_->after_write(*f, touched);
    return written;
}

long dos_services::seek(int handle, long offset, int whence) {
    open_file* f = impl_->find(handle);
    if (!f) return -dos_error::invalid_handle;
    if (whence < 0 || whence > 2) return -dos_error::invalid_function;
    if (f->device) return 0;
    int fd = f->fd.get();
    long long base = 0;
    if (whence == 1) {
        base = lseek(fd, 0, SEEK_CUR);
    } else if (whence == 2) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return -dos_error_of(errno);
        base = st.st_size;
    }
    // The base is 0, the current position or the file size. With whence 2, size 1000 and offset
    // -100, the target is 900. A failed lseek leaves base at -1, which the check below refuses.
    long long target = base + offset;
    // DOS positions are 32 bits; one before the start is refused rather than wrapped.
    if (base < 0 || target < 0 || target > 0xFFFFFFFFLL) return -dos_error::invalid_function;
    // Moving past the end is allowed and does not change the file's size by itself.
    if (lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return -dos_error_of(errno);
    return static_cast<long>(target);
}

int dos_services::commit(int handle) {
    open_file* f = impl_->find(handle);
    if (!f) return -dos_error::invalid_handle;
    if (f->device) return 0;
    // fsync gives EINVAL for a descriptor that does not support syncing; that counts as success,
    // while real write errors reach the caller.
    if (fsync(f->fd.get()) != 0 && errno != EINVAL) return -dos_error_of(errno);
    return 0;
}

}  // namespace platform
