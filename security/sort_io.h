// The file operations the sort makes, gathered so a test can make any one of them fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_file.h"
#include "security/program.h"

namespace security {

class sort_file_ops {
public:
    explicit sort_file_ops(console::dos_files& files) : files_(files) {}
    virtual ~sort_file_ops() = default;

    virtual int create_replacement(std::string_view target) {
        return files_.services().create_replacement(target);
    }
    virtual long seek(int handle, long offset, int whence) { return files_.dos_seek(handle, offset, whence); }
    virtual long read(int handle, std::uint8_t* buf, std::size_t count) {
        return files_.coded_read(handle, buf, count);
    }
    virtual long write(int handle, std::uint8_t* buf, std::size_t count) {
        return files_.coded_write(handle, buf, count);
    }
    virtual int install_replacement(int handle, std::string_view target) {
        return files_.services().install_replacement(handle, target);
    }
    virtual int close(int handle) { return files_.dos_close(handle); }

protected:
    console::dos_files& files_;
};

// sort_security_file through the given operations.
bool sort_security_file(vnsecu& p, sort_file_ops& ops);

}  // namespace security
