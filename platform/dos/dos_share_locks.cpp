// Share arbitration between processes and nodes: each instance holds one open-file-description
// lock per file on bytes far beyond any file's end, so data reads and writes are never blocked
// by them, and the kernel drops them when the process dies. The bytes, from share_lock_offset:
//   +0  the share byte: a read lock while the instance's opens only read (or, under codes 1, 2,
//       3 and 7, whatever they do), a write lock while one writes (always, under code 0)
//   +1  code 1's update right: write-locked by the one updater
//   +2  code 7's gate: write-locked, waiting, for the moment an open finds its session
//   sessions + id, marks + id  code 7: read-locked by every open of the file's session (from
//       its first open to its last close), and by whoever took the update right in it, who
//       keeps that lock after its own close until the session has ended
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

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

constexpr off_t update_byte = share_lock_offset + 1;
constexpr off_t gate_byte = share_lock_offset + 2;
constexpr off_t sessions = share_lock_offset + 0x10000000;
constexpr off_t marks = share_lock_offset + 0x40000000;
constexpr std::int64_t session_ids = 1 << 27;

// 0 or -errno (-EAGAIN while another description holds a conflicting lock).
int set_lock(int fd, short type, off_t start, off_t length = 1, bool wait = false) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return -errno;
    }
    return 0;
}

// Where another description holds a lock that type would conflict with: its start, or -1.
off_t conflict_at(int fd, short type, off_t start, off_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return -1;
    return fl.l_start;
}

// A descriptor of its own for the locks, read-write where permitted so that it can take write
// locks.
int open_lock_fd(int data_fd, bool& writable) {
    int fd = ::open(fd_path(data_fd).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    writable = fd >= 0;
    if (fd < 0) fd = ::open(fd_path(data_fd).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
        // No /proc: the handle's own description carries the locks.
        fd = fcntl(data_fd, F_DUPFD_CLOEXEC, 0);
        writable = fd >= 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    }
    return fd;
}

bool needs_write_lock(const share_rule& rule) {
    using kind = share_rule::kind;
    if (rule.how == kind::alone) return true;
    return (rule.how == kind::dos || rule.how == kind::update_waits) && rule.updater();
}

bool holds_update_right(const share_rule& rule) {
    using kind = share_rule::kind;
    return rule.updater() &&
           (rule.how == kind::one_updater || rule.how == kind::one_updater_until_all_close);
}

int sharing_error(int e) {
    if (e == -EAGAIN) return -dos_error::sharing_violation;
    return e == -EBADF ? -dos_error::access_denied : -dos_error_of(-e);
}

}  // namespace

share_rule share_rule_for(std::uint8_t attribute, std::uint8_t lock_timeout, int mode) {
    namespace s = velna_wire::sharing;
    share_rule r;
    r.mode = mode;
    switch (attribute) {
        case s::private_file:
            r.how = share_rule::kind::alone;
            break;
        case s::free_on_user_close:
            r.how = share_rule::kind::one_updater;
            break;
        case s::free_on_all_closes:
            r.how = share_rule::kind::one_updater_until_all_close;
            break;
        case s::implicit_locking:
        case s::explicit_locking:
            r.how = share_rule::kind::records;
            r.implicit_records = attribute == s::implicit_locking;
            r.explicit_records = attribute == s::explicit_locking;
            r.retries = lock_timeout;
            break;
        case s::exclusive_update:
            r.how = share_rule::kind::update_waits;
            r.retries = lock_timeout;
            break;
        default:
            break;  // 5 (in the private subdirectory), 6, 8 reserved, 9 without the rules
    }
    return r;
}

int retrying(int retries, const retry_wait& wait, const std::function<int()>& try_once) {
    for (int attempt = 1;; ++attempt) {
        int e = try_once();
        if (e != -EAGAIN || attempt > retries) return e;
        wait(attempt);
    }
}

share_registry::holder* share_registry::find(const share_key& key) {
    auto it = held_.find(key);
    return it == held_.end() ? nullptr : &it->second;
}

int share_registry::strengthen(holder& h, int data_fd, int retries) {
    int r = retrying(retries, wait_,
                     [&] { return set_lock(h.lock_fd.get(), F_WRLCK, share_lock_offset); });
    if (r == 0) {
        h.type = F_WRLCK;
        return 0;
    }
    if (r != -EBADF) return sharing_error(r);
    // The lock descriptor was opened read-only (the file was read-only then). Move to a
    // read-write one, which only a description that carries nothing but the share byte can.
    if (h.ranges_used || h.in_session || h.marked) return -dos_error::access_denied;
    bool writable = false;
    unique_fd fresh(open_lock_fd(data_fd, writable));
    if (!fresh || !writable) return -dos_error::access_denied;
    // The read lock must go first, since ours would conflict with it.
    set_lock(h.lock_fd.get(), F_UNLCK, share_lock_offset);
    r = retrying(retries, wait_, [&] { return set_lock(fresh.get(), F_WRLCK, share_lock_offset); });
    if (r == 0) {
        h.lock_fd = std::move(fresh);
        h.writable = true;
        h.type = F_WRLCK;
        return 0;
    }
    set_lock(h.lock_fd.get(), F_RDLCK, share_lock_offset);
    return sharing_error(r);
}

int share_registry::join_session(holder& h) {
    const int fd = h.lock_fd.get();
    off_t found = conflict_at(fd, F_WRLCK, sessions, session_ids);
    std::int64_t id = found < sessions || found >= sessions + session_ids ? -1 : found - sessions;
    if (h.marked && h.session != id) {
        // The session it took the update right in has ended since.
        set_lock(fd, F_UNLCK, marks + h.session);
        h.marked = false;
    }
    if (id < 0) {
        // The first open of a new session: an id no mark of an ended one still holds.
        for (int attempt = 0; attempt < 16 && id < 0; ++attempt) {
            std::uint32_t n = 0;
            if (getrandom(&n, sizeof n, 0) != sizeof n)
                n = static_cast<std::uint32_t>(::getpid() + attempt);
            id = static_cast<std::int64_t>(n % session_ids);
            if (conflict_at(fd, F_WRLCK, marks + id, 1) >= 0) id = -1;
        }
        if (id < 0) return -dos_error::sharing_violation;
    }
    if (int e = set_lock(fd, F_RDLCK, sessions + id); e < 0) return sharing_error(e);
    h.session = id;
    h.in_session = true;
    return 0;
}

int share_registry::take_update(holder& h, const share_rule& rule, bool& took) {
    using kind = share_rule::kind;
    took = false;
    const int fd = h.lock_fd.get();
    if (rule.how == kind::one_updater) {
        if (!rule.updater() || h.updaters > 0) return 0;
        if (int e = set_lock(fd, F_WRLCK, update_byte); e < 0) return sharing_error(e);
        took = true;
        return 0;
    }
    if (rule.how != kind::one_updater_until_all_close) return 0;
    if (h.in_session && (!rule.updater() || h.marked)) return 0;
    // Finding the session and taking its update right is one step for all who try at once. A
    // description that may not write belongs to a reader, who joins without the gate.
    const bool gated = h.writable;
    if (gated) {
        if (int e = set_lock(fd, F_WRLCK, gate_byte, 1, true); e < 0) return sharing_error(e);
    }
    int e = h.in_session ? 0 : join_session(h);
    if (e == 0 && rule.updater() && !h.marked) {
        // Anyone else who took it in this session holds its mark, open or not.
        if (conflict_at(fd, F_WRLCK, marks + h.session, 1) >= 0)
            e = -dos_error::sharing_violation;
        else if ((e = set_lock(fd, F_RDLCK, marks + h.session)) == 0)
            h.marked = took = true;
        else
            e = sharing_error(e);
    }
    if (gated) set_lock(fd, F_UNLCK, gate_byte);
    return e;
}

int share_registry::take(holder& h, int data_fd, const share_rule& rule, bool emptying) {
    const int retries = rule.how == share_rule::kind::update_waits ? rule.retries : 0;
    const short before = h.type;
    if (emptying && h.type != F_WRLCK) {
        // Held alone first: no one else's open, whatever its code, may see the file emptied.
        int e = retrying(retries, wait_,
                         [&] { return set_lock(h.lock_fd.get(), F_WRLCK, share_lock_offset); });
        if (e < 0) return sharing_error(e);
        h.type = F_WRLCK;
    }
    bool took_update = false;
    if (int e = take_update(h, rule, took_update); e < 0) {
        if (before != h.type)
            set_lock(h.lock_fd.get(), before ? before : F_UNLCK, share_lock_offset);
        h.type = before;
        return e;
    }
    const short need = needs_write_lock(rule) ? F_WRLCK : F_RDLCK;
    int e = 0;
    if (h.type == 0) {
        e = retrying(retries, wait_,
                     [&] { return set_lock(h.lock_fd.get(), need, share_lock_offset); });
        if (e == 0) h.type = need;
        e = e < 0 ? sharing_error(e) : 0;
    } else if (need == F_WRLCK && h.type != F_WRLCK) {
        e = strengthen(h, data_fd, retries);
    }
    if (e < 0 && took_update) {
        if (rule.how == share_rule::kind::one_updater) {
            set_lock(h.lock_fd.get(), F_UNLCK, update_byte);
        } else {
            set_lock(h.lock_fd.get(), F_UNLCK, marks + h.session);
            h.marked = false;
        }
    }
    return e;
}

void share_registry::sweep_lingering() {
    std::erase_if(lingering_, [](const auto& l) {
        const holder& h = l.second;
        return conflict_at(h.lock_fd.get(), F_WRLCK, sessions + h.session, 1) < 0;
    });
}

int share_registry::acquire(int data_fd, const share_rule& rule, share_key& key, bool emptying) {
    struct stat st {};
    if (fstat(data_fd, &st) != 0) return -dos_error_of(errno);
    key = {st.st_dev, st.st_ino};
    sweep_lingering();
    auto it = held_.find(key);
    const bool fresh = it == held_.end();
    if (fresh) {
        holder h;
        if (auto l = lingering_.find(key); l != lingering_.end()) {
            h = std::move(l->second);
            lingering_.erase(l);
        } else {
            h.lock_fd = unique_fd(open_lock_fd(data_fd, h.writable));
            if (!h.lock_fd) return -dos_error_of(errno);
        }
        it = held_.emplace(key, std::move(h)).first;
    }
    holder& h = it->second;
    if (int e = take(h, data_fd, rule, emptying); e < 0) {
        if (fresh) let_go(it);
        return e;
    }
    (needs_write_lock(rule) ? h.writers : h.readers) += 1;
    if (holds_update_right(rule)) ++h.updaters;
    return 0;
}

void share_registry::let_go(std::map<share_key, holder>::iterator it) {
    holder& h = it->second;
    const int fd = h.lock_fd.get();
    if (h.marked && conflict_at(fd, F_WRLCK, sessions + h.session, 1) >= 0) {
        // Others still have the file open: the update right stays taken until they close it.
        set_lock(fd, F_UNLCK, 0, marks + h.session);
        set_lock(fd, F_UNLCK, marks + h.session + 1, 0);
        h.readers = h.writers = h.updaters = 0;
        h.type = 0;
        h.in_session = false;
        h.ranges_used = false;
        lingering_.insert_or_assign(it->first, std::move(h));
    }
    held_.erase(it);  // closing the descriptor drops its locks
}

void share_registry::release(const share_key& key, const share_rule& rule) {
    auto it = held_.find(key);
    if (it == held_.end()) return;
    holder& h = it->second;
    int& count = needs_write_lock(rule) ? h.writers : h.readers;
    if (count > 0) --count;
    if (holds_update_right(rule) && h.updaters > 0 && --h.updaters == 0 &&
        rule.how == share_rule::kind::one_updater)
        set_lock(h.lock_fd.get(), F_UNLCK, update_byte);
    if (h.readers + h.writers == 0) {
        let_go(it);
        sweep_lingering();
        return;
    }
    if (h.writers == 0 && h.type == F_WRLCK &&
        set_lock(h.lock_fd.get(), F_RDLCK, share_lock_offset) == 0)
        h.type = F_RDLCK;
}

void share_registry::emptied(const share_key& key) {
    holder* h = find(key);
    if (h && h->writers == 0 && h->type == F_WRLCK &&
        set_lock(h->lock_fd.get(), F_RDLCK, share_lock_offset) == 0)
        h->type = F_RDLCK;
}

int share_registry::lock_range(const share_key& key, byte_range r, int retries) {
    holder* h = find(key);
    if (!h) return -dos_error::invalid_handle;
    if (r.empty()) return 0;
    h->ranges_used = true;
    // A description that may not write can take only read locks: then no reader of a file
    // nobody here may write is held off by another.
    const short type = h->writable ? F_WRLCK : F_RDLCK;
    const auto length = static_cast<off_t>(r.end - r.start);
    int e = retrying(retries, wait_, [&] {
        return set_lock(h->lock_fd.get(), type, static_cast<off_t>(r.start), length);
    });
    return e == 0 ? 0 : -dos_error::lock_violation;
}

void share_registry::unlock_range(const share_key& key, byte_range r) {
    holder* h = find(key);
    if (h && !r.empty())
        set_lock(h->lock_fd.get(), F_UNLCK, static_cast<off_t>(r.start),
                 static_cast<off_t>(r.end - r.start));
}

int share_registry::range_free(const share_key& key, byte_range r, int retries) {
    holder* h = find(key);
    if (!h) return -dos_error::invalid_handle;
    if (r.empty()) return 0;
    const auto length = static_cast<off_t>(r.end - r.start);
    int e = retrying(retries, wait_, [&] {
        return conflict_at(h->lock_fd.get(), F_RDLCK, static_cast<off_t>(r.start), length) < 0
                   ? 0
                   : -EAGAIN;
    });
    return e == 0 ? 0 : -dos_error::lock_violation;
}

bool held_elsewhere(int fd) {
    bool writable = false;
    unique_fd probe(open_lock_fd(fd, writable));
    if (!probe) return false;
    return conflict_at(probe.get(), F_WRLCK, share_lock_offset, 1) >= 0;
}

}  // namespace platform::dos_detail

namespace platform {

dos_detail::retry_wait dos_services::impl::retry_wait_of(const dos_config& config) {
    if (config.before_retry) return config.before_retry;
    const std::chrono::milliseconds pause(config.retry_interval_ms);
    return [pause](int) { std::this_thread::sleep_for(pause); };
}

}  // namespace platform
