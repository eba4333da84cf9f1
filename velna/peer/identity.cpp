#include "velna/peer/identity.h"

#include <fcntl.h>
#include <gnutls/abstract.h>
#include <gnutls/x509.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "velna/peer/tls_parts.h"
#include "platform/error_text.h"

namespace velna {

namespace {

constexpr const char* priorities_text =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CTYPE-ALL:+CTYPE-CLI-RAWPK:+CTYPE-SRV-RAWPK";
constexpr std::size_t largest_key_file = 64 * 1024;

// The file's bytes, wiped when they go.
struct secret_bytes {
    std::vector<unsigned char> bytes;
    ~secret_bytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool read_private_file(const std::string& path, secret_bytes& out, std::string& error) {
    const std::string key = "node.identity_file: ";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return error = key + "cannot read " + path + ": " + platform::error_text(errno), false;
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        error = key + path + " is not a file";
    else if (st.st_mode & (S_IRGRP | S_IROTH))
        // Whoever reads the private key can be this node.
        error = key + path + " is readable by group or others; chmod go-rwx it";
    else if (st.st_size > static_cast<off_t>(largest_key_file))
        error = key + path + " is too large for a key";
    else
        ok = true;
    out.bytes.resize(ok ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t got = 0;
    while (ok && got < out.bytes.size()) {
        ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = key + "cannot read " + path;
            ok = false;
        } else {
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

// The private key of a PEM text, and the digest of its public key; only Ed25519 keys.
bool key_of(const secret_bytes& pem, const std::string& path, gnutls_privkey_t& key,
            gnutls_pubkey_t& pub, identity_digest& digest, std::string& error) {
    const std::string refused = "node.identity_file: " + path + " holds no Ed25519 private key"
                                " (make one with velnad --new-identity)";
    gnutls_datum_t text{const_cast<unsigned char*>(pem.bytes.data()), static_cast<unsigned>(pem.bytes.size())};
    key = nullptr;
    pub = nullptr;
    if (gnutls_privkey_init(&key) < 0 || gnutls_privkey_import_x509_raw(key, &text, GNUTLS_X509_FMT_PEM, nullptr, 0) < 0 ||
        gnutls_privkey_get_pk_algorithm(key, nullptr) != GNUTLS_PK_EDDSA_ED25519) {
        if (key) gnutls_privkey_deinit(key);
        key = nullptr;
        return error = refused, false;
    }
    gnutls_datum_t spki{};
    if (gnutls_pubkey_init(&pub) < 0 || gnutls_pubkey_import_privkey(pub, key, 0, 0) < 0 ||
        gnutls_pubkey_export2(pub, GNUTLS_X509_FMT_DER, &spki) < 0) {
        if (pub) gnutls_pubkey_deinit(pub);
        gnutls_privkey_deinit(key);
        key = nullptr;
        pub = nullptr;
        return error = refused, false;
    }
    digest = digest_of_key({spki.data, spki.size});
    gnutls_free(spki.data);
    return true;
}

}  // namespace

tls_parts::~tls_parts() {
    if (priorities) gnutls_priority_deinit(priorities);
    if (credentials) gnutls_certificate_free_credentials(credentials);
}

node_identity::~node_identity() = default;

std::unique_ptr<node_identity> node_identity::load(const std::string& path, std::string& error) {
    secret_bytes pem;
    if (!read_private_file(path, pem, error)) return nullptr;
    std::unique_ptr<node_identity> id(new node_identity);
    gnutls_privkey_t key = nullptr;
    gnutls_pubkey_t pub = nullptr;
    if (!key_of(pem, path, key, pub, id->digest_, error)) return nullptr;
    id->text_ = identity_text(id->digest_);
    id->tls_ = std::make_unique<tls_parts>();
    tls_parts& t = *id->tls_;
    gnutls_pcert_st pcert{};
    // The raw public key takes pub, and the credentials take it and the private key.
    if (gnutls_pcert_import_rawpk(&pcert, pub, 0) < 0) {
        gnutls_pubkey_deinit(pub);
        gnutls_privkey_deinit(key);
        return error = "node.identity_file: " + path + ": the TLS library refuses its public key", nullptr;
    }
    if (gnutls_certificate_allocate_credentials(&t.credentials) < 0 ||
        gnutls_certificate_set_key(t.credentials, nullptr, 0, &pcert, 1, key) < 0) {
        gnutls_pcert_deinit(&pcert);
        gnutls_privkey_deinit(key);
        return error = "node.identity_file: " + path + ": the TLS library refuses the key", nullptr;
    }
    const char* where = nullptr;
    if (gnutls_priority_init(&t.priorities, priorities_text, &where) < 0)
        return error = "the TLS library offers no TLS 1.3 with raw public keys", nullptr;
    return id;
}

bool write_new_identity(const std::string& path, std::string& text, std::string& error) {
    gnutls_x509_privkey_t fresh = nullptr;
    gnutls_datum_t pem_text{};
    if (gnutls_x509_privkey_init(&fresh) < 0 ||
        gnutls_x509_privkey_generate(fresh, GNUTLS_PK_EDDSA_ED25519, 256, 0) < 0 ||
        gnutls_x509_privkey_export2_pkcs8(fresh, GNUTLS_X509_FMT_PEM, nullptr, GNUTLS_PKCS_PLAIN, &pem_text) < 0) {
        if (fresh) gnutls_x509_privkey_deinit(fresh);
        return error = "the TLS library cannot make an Ed25519 key", false;
    }
    gnutls_x509_privkey_deinit(fresh);
    secret_bytes pem;
    pem.bytes.assign(pem_text.data, pem_text.data + pem_text.size);
    sodium_memzero(pem_text.data, pem_text.size);
    gnutls_free(pem_text.data);

    identity_digest digest{};
    gnutls_privkey_t key = nullptr;
    gnutls_pubkey_t pub = nullptr;
    if (!key_of(pem, path, key, pub, digest, error)) return false;
    gnutls_pubkey_deinit(pub);
    gnutls_privkey_deinit(key);

    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return error = path + ": " + platform::error_text(errno), false;
    std::size_t sent = 0;
    bool ok = true;
    while (ok && sent < pem.bytes.size()) {
        ssize_t n = ::write(fd, pem.bytes.data() + sent, pem.bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) sent += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return error = path + ": cannot write the key", false;
    }
    text = identity_text(digest);
    return true;
}

}  // namespace velna
