#include "velna/key.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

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
        error = path + ": " + std::strerror(errno);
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "node.key_file: cannot read " + path, false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return error = "node.key_file: cannot read " + path, false;
    if (text.empty()) return error = "node.key_file: " + path + " is empty", false;
    crypto_generichash(key.bytes.data(), key.bytes.size(),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    sodium_memzero(text.data(), text.size());
    return true;
}

}  // namespace velna
