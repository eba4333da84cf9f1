// A file as stat finds it, to tell when it changed: a save rewrites it (size, times), a rename
// over it puts another in its place (device, inode). Two marks that differ mean a new read.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace velna {

struct file_mark {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    bool operator==(const file_mark&) const = default;
};

// The mark of the file at path (a link followed); a default mark when there is none.
inline file_mark mark_of(const std::string& path) {
    file_mark m;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return m;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    m.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return m;
}

}  // namespace velna
