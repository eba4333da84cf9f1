// Byte ranges of a file's data, locked where record locking is the point: under code 2 a read
// locks the range it reads until the reader reads another, writes or closes; under code 3 the
// application locks (5Ch) and a write needs a range the writer locked. Each instance's ranges
// sit on its one description of the file, so ranges of one process never conflict, and a range
// a handle lets go stays locked where another handle of the process still needs it.
#include <unistd.h>

#include <algorithm>

#include "platform/dos/dos_impl.h"

namespace platform {

using namespace dos_detail;

namespace {

constexpr std::uint64_t dos_file_end = 1ULL << 32;

bool overlap(const byte_range& a, const byte_range& b) {
    return a.start < b.end && b.start < a.end;
}

// What of r is not in any of keep.
std::vector<byte_range> without(byte_range r, const std::vector<byte_range>& keep) {
    std::vector<byte_range> pieces{r};
    for (const byte_range& k : keep) {
        std::vector<byte_range> next;
        for (const byte_range& p : pieces) {
            if (!overlap(p, k)) {
                next.push_back(p);
                continue;
            }
            if (p.start < k.start) next.push_back({p.start, k.start});
            if (k.end < p.end) next.push_back({k.end, p.end});
        }
        pieces = std::move(next);
    }
    return pieces;
}

// Whether the ranges together hold every byte of r.
bool covered(const byte_range& r, std::vector<byte_range> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.start < b.start; });
    std::uint64_t reached = r.start;
    for (const byte_range& x : ranges) {
        if (x.start > reached) break;
        reached = std::max(reached, x.end);
        if (reached >= r.end) return true;
    }
    return reached >= r.end;
}

bool records_locked(const open_file& f) {
    return f.shared && (f.rule.implicit_records || f.rule.explicit_records);
}

std::uint64_t position_of(const open_file& f) {
    off_t pos = lseek(f.fd.get(), 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

// The range a write of count bytes at pos touches; count 0 cuts the file there.
byte_range written_at(std::uint64_t pos, std::size_t count) {
    if (count == 0) return {pos, std::max(pos + 1, dos_file_end)};
    return {pos, pos + count};
}

// Every range the handles of this instance lock on f's file, f's own as given in mine.
std::vector<byte_range> ranges_kept(const std::map<int, open_file>& handles, const open_file& f,
                                    bool explicit_only = false) {
    std::vector<byte_range> out;
    for (const auto& [h, other] : handles) {
        if (&other == &f || !other.shared || other.key != f.key) continue;
        if (!explicit_only && !other.read_lock.empty()) out.push_back(other.read_lock);
        out.insert(out.end(), other.locked.begin(), other.locked.end());
    }
    if (!explicit_only && !f.read_lock.empty()) out.push_back(f.read_lock);
    out.insert(out.end(), f.locked.begin(), f.locked.end());
    return out;
}

// Unlocks what of old no handle of the instance still locks.
void unlock_unneeded(share_registry& shares, const std::map<int, open_file>& handles,
                     const open_file& f, const std::vector<byte_range>& old) {
    const std::vector<byte_range> keep = ranges_kept(handles, f);
    for (const byte_range& r : old)
        for (const byte_range& piece : without(r, keep)) shares.unlock_range(f.key, piece);
}

}  // namespace

int dos_services::impl::before_read(open_file& f, std::size_t count) {
    if (!records_locked(f) || count == 0) return 0;
    const std::uint64_t pos = position_of(f);
    const byte_range r{pos, pos + count};
    // Where the application locks, a reader is held off only by the ranges others locked.
    if (f.rule.explicit_records) return shares.range_free(f.key, r, f.rule.retries);
    if (r == f.read_lock) return 0;
    if (int e = shares.lock_range(f.key, r, f.rule.retries); e < 0) return e;
    const byte_range old = f.read_lock;
    f.read_lock = r;
    unlock_unneeded(shares, handles, f, {old});
    return 0;
}

int dos_services::impl::before_write(open_file& f, std::size_t count, byte_range& touched) {
    touched = {};
    if (!records_locked(f)) return 0;
    const byte_range r = written_at(position_of(f), count);
    if (f.rule.explicit_records)
        return covered(r, ranges_kept(handles, f, true)) ? 0 : -dos_error::lock_violation;
    // A record another reader holds is written once that reader has let it go.
    if (int e = shares.lock_range(f.key, r, f.rule.retries); e < 0) return e;
    touched = r;
    return 0;
}

void dos_services::impl::after_write(open_file& f, const byte_range& touched) {
    if (!records_locked(f) || !f.rule.implicit_records) return;
    const byte_range old = f.read_lock;
    f.read_lock = {};
    unlock_unneeded(shares, handles, f, {old, touched});
}

void dos_services::impl::unlock_ranges(open_file& f) {
    if (!f.shared || (f.read_lock.empty() && f.locked.empty())) return;
    std::vector<byte_range> old = std::move(f.locked);
    old.push_back(f.read_lock);
    f.locked.clear();
    f.read_lock = {};
    unlock_unneeded(shares, handles, f, old);
}

int dos_services::lock(int handle, int function, std::uint32_t offset, std::uint32_t length) {
    open_file* f = impl_->find(handle);
    if (!f) return -dos_error::invalid_handle;
    if (f->device || !f->shared || (function != 0 && function != 1) || length == 0)
        return -dos_error::invalid_function;
    const byte_range r{offset, std::uint64_t{offset} + length};
    if (function == 1) {
        auto it = std::find(f->locked.begin(), f->locked.end(), r);
        if (it == f->locked.end()) return -dos_error::lock_violation;
        f->locked.erase(it);
        unlock_unneeded(impl_->shares, impl_->handles, *f, {r});
        return 0;
    }
    for (const byte_range& mine : ranges_kept(impl_->handles, *f, true))
        if (overlap(mine, r)) return -dos_error::lock_violation;
    const int retries = f->rule.how == share_rule::kind::records ? f->rule.retries : 0;
    if (int e = impl_->shares.lock_range(f->key, r, retries); e < 0) return e;
    f->locked.push_back(r);
    return 0;
}

}  // namespace platform
