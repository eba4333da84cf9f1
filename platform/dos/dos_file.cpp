#include "platform/dos/dos_file.h"

namespace console {

long dos_files::coded_read(int handle, std::uint8_t* buf, std::size_t count) {
    long n = dos_.read(handle, buf, count);
    for (long i = 0; i < n; ++i) buf[i] = static_cast<std::uint8_t>(buf[i] + code_offset);
    return n;
}

// Codes the caller's buffer in place around the one write and gives it back unchanged.
long dos_files::coded_write(int handle, std::uint8_t* buf, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) buf[i] = static_cast<std::uint8_t>(buf[i] - code_offset);
    long n = dos_.write(handle, buf, count);
    for (std::size_t i = 0; i < count; ++i) buf[i] = static_cast<std::uint8_t>(buf[i] + code_offset);
    return n;
}

}  // namespace console
