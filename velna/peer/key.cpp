#include "velna/peer/key.h"
#include "platform/error_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velna {

lan_key::~lan_key() { sodium_memzero(bytes.data(), bytes.size()); }

bool write_new_key(const std::string& path, std::string& error) {
    if (sodium_init() < 0) return error = "cannot start the crypto library", false;
    std::array<unsigned char, 32> raw{};
    randombytes_buf(raw.data(), raw.size());
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, raw.data(), raw.size());
    sodium_memzero(raw.data(), raw.size());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + platform::error_text(errno);
        sodium_memzero(hex, sizeof hex);
        return false;
    }
    hex[64] = '\n';
    bool ok = ::write(fd, hex, sizeof hex) == static_cast<ssize_t>(sizeof hex);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    sodium_memzero(hex, sizeof hex);
    if (!ok) {
        ::unlink(path.c_str());
        return error = path + ": cannot write the key", false;
    }
    return true;
}

bool load_key(const std::string& path, lan_key& key, std::string& error) {
    if (sodium_init() < 0) return error = "cannot start the crypto library", false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return error = "node.key_file: cannot read " + path + ": " + platform::error_text(errno), false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return error = "node.key_file: " + path + " is not a file", false;
    }
    // Anyone who can read the key can join the LAN.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        ::close(fd);
        return error = "node.key_file: " + path + " is readable by group or others; chmod go-rwx it", false;
    }
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            sodium_memzero(buf, sizeof buf);
            sodium_memzero(text.data(), text.size());
            return error = "node.key_file: cannot read " + path, false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > (1u << 20)) {
            ::close(fd);
            sodium_memzero(text.data(), text.size());
            return error = "node.key_file: " + path + " is too large for a key", false;
        }
    }
    ::close(fd);
    sodium_memzero(buf, sizeof buf);
    // A short text is a password, which can be guessed; a made key is 64 hex digits.
    if (text.size() < min_key_bytes) {
        sodium_memzero(text.data(), text.size());
        return error = "node.key_file: " + path + " holds fewer than " + std::to_string(min_key_bytes) +
                       " bytes; make a key with velnad --new-key",
               false;
    }
    crypto_generichash(key.bytes.data(), key.bytes.size(),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    sodium_memzero(text.data(), text.size());
    return true;
}

}  // namespace velna
