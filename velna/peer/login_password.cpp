#include "velna/peer/login_password.h"
#include "platform/error_text.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velna {

namespace {

constexpr std::size_t password_limit = 8;

}  // namespace

login_password& login_password::operator=(const login_password& o) {
    if (this != &o) {
        sodium_memzero(text.data(), text.size());
        text = o.text;
    }
    return *this;
}

login_password::~login_password() { sodium_memzero(text.data(), text.size()); }

bool load_login_password(const std::string& path, const std::string& key, login_password& out,
                         std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return error = key + ": cannot read " + path + ": " + platform::error_text(errno), false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return error = key + ": " + path + " is not a file", false;
    }
    // Whoever reads it can log in as this node's user.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        ::close(fd);
        return error = key + ": " + path + " is readable by group or others; chmod go-rwx it", false;
    }
    // Only the first line counts; a little more is read to tell a long password from it.
    char buf[64];
    ssize_t n;
    do n = ::read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0) return error = key + ": cannot read " + path, false;
    std::string line(buf, static_cast<std::size_t>(n));
    sodium_memzero(buf, sizeof buf);
    line.resize(std::min(line.find('\n'), line.size()));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool printable = true;
    for (char c : line) printable = printable && c >= 0x20 && c < 0x7F;
    const char* wrong = line.size() > password_limit ? " holds a password longer than 8 characters"
                        : !printable                 ? " holds a password of other than printable ASCII characters"
                                                     : nullptr;
    if (wrong) {
        sodium_memzero(line.data(), line.size());
        return error = key + ": " + path + wrong, false;
    }
    sodium_memzero(out.text.data(), out.text.size());
    out.text = line;
    sodium_memzero(line.data(), line.size());
    return true;
}

}  // namespace velna
