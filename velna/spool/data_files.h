// The host side of spool data: one file per spool file under spool_dir/USER/, appended while
// spooling, flushed to disk before the file is queued, read block by block while printing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velna::spool {

// Each returns 0 or an errno value.
int make_directory(const std::string& path);
int append_data(const std::string& path, std::span<const std::uint8_t> bytes);
int sync_data(const std::string& path);
int remove_data(const std::string& path);
// Bytes in the file; 0 when it does not exist.
std::uint64_t data_size(const std::string& path);

// The spool directory held by one engine at a time, so that no job is ever printed by two.
class directory_lock {
public:
    directory_lock() = default;
    ~directory_lock();
    directory_lock(const directory_lock&) = delete;
    directory_lock& operator=(const directory_lock&) = delete;
    // 0, EWOULDBLOCK when another holds it, or another errno value.
    int take(const std::string& dir);

private:
    int fd_ = -1;
};

class data_reader {
public:
    explicit data_reader(const std::string& path);
    ~data_reader();
    data_reader(const data_reader&) = delete;
    data_reader& operator=(const data_reader&) = delete;
    bool ok() const { return fd_ >= 0; }
    // Bytes read at offset (0 at the end), or -1.
    long read_at(std::uint64_t offset, void* buf, std::size_t count);

private:
    int fd_ = -1;
};

}  // namespace velna::spool
