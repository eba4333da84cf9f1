// The thin DOS handle file layer the programs read and write their data files through. Every call
// is one DOS request; a failure is the negated DOS error code (seek: -1). It keeps the console's
// names, as the programs know it, but lives beside the DOS services: readers of the programs'
// files without a screen (the daemon reading a security file) use it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

namespace console {

// The coding of security files: stored byte = byte - code_offset (mod 256). Every reader and
// writer of security files uses this one value.
inline constexpr std::uint8_t code_offset = 0x5B;

class dos_files {
public:
    explicit dos_files(platform::dos_services& dos) : dos_(dos) {}

    int dos_open(std::string_view path, int mode) { return dos_.open(path, mode); }
    int dos_create(std::string_view path, std::uint8_t attributes) {
        return dos_.create(path, attributes);
    }
    // 5Bh: -80 when the file exists already.
    int dos_create_new(std::string_view path, std::uint8_t attributes) {
        return dos_.create_new(path, attributes);
    }
    int dos_close(int handle) { return dos_.close(handle); }
    long dos_read(int handle, void* buf, std::size_t count) { return dos_.read(handle, buf, count); }
    long dos_write(int handle, const void* buf, std::size_t count) {
        return dos_.write(handle, buf, count);
    }
    long dos_seek(int handle, long offset, int whence) {
        long r = dos_.seek(handle, offset, whence);
        return r < 0 ? -1 : r;
    }
    int dos_delete(std::string_view path) { return dos_.remove(path); }
    int dos_set_attr(std::uint8_t attributes, std::string_view path) {
        return dos_.set_attributes(path, attributes);
    }
    long coded_read(int handle, std::uint8_t* buf, std::size_t count);
    long coded_write(int handle, std::uint8_t* buf, std::size_t count);

    platform::dos_services& services() { return dos_; }

private:
    platform::dos_services& dos_;
};

}  // namespace console
