// The block walk over a security file's records.
#include "security/file/security_file.h"

namespace security {

record_scan::record_scan(console::dos_files& files, int handle, long start)
    : files_(files), handle_(handle), pos_(start) {}

bool record_scan::fill(long at) {
    pos_ = at;
    off_ = 0;
    n_ = 0;
    if (files_.dos_seek(handle_, at, 0) < 0) return false;
    long n = files_.coded_read(handle_, block_.data(), block_.size());
    if (n <= 0) return false;
    n_ = n;
    return true;
}

bool record_scan::next(scanned_record& out) {
    if (ended_) return false;
    if (!started_) {
        started_ = true;
        if (!fill(pos_)) return stop();
    }
    for (;;) {
        if (off_ >= n_ && !fill(pos_ + n_)) return stop();
        std::size_t len = record_length(block_[static_cast<std::size_t>(off_)]);
        if (len == 0) {
            // Nothing written by this program looks so: give up on the rest of the block.
            off_ = n_;
            continue;
        }
        if (off_ + static_cast<long>(len) > n_) {
            // A record cut short at the end of the file would be re-read for ever.
            if (off_ == 0 || !fill(pos_ + off_)) return stop();
            continue;
        }
        out.offset = pos_ + off_;
        out.kind_byte = block_[static_cast<std::size_t>(off_)];
        out.bytes = std::span<const std::uint8_t>(block_).subspan(static_cast<std::size_t>(off_), len);
        off_ += static_cast<long>(len);
        return true;
    }
}

bool record_scan::next_live(scanned_record& out) {
    while (next(out))
        if (!out.deleted()) return true;
    return false;
}

}  // namespace security
