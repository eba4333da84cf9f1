// Small helpers shared by the DOS services files.
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_impl.h"

namespace platform::dos_detail {

void unique_fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int dos_error_of(int err) {
    switch (err) {
    case ENOENT: return dos_error::file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return dos_error::path_not_found;
    case EMFILE:
    case ENFILE: return dos_error::too_many_open_files;
    case EBADF: return dos_error::invalid_handle;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return dos_error::sharing_violation;
    default: return dos_error::access_denied;
    }
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace platform::dos_detail
