// This node's own identity: an Ed25519 key pair in a file of mode 0600 (PKCS #8, PEM), made by
// velnad --new-identity. Peers pin its public identity (identity_text.h). The private key
// never leaves the process and is never logged.
#pragma once
#include <memory>
#include <string>

#include "velna/base/identity_text.h"

namespace velna {

struct tls_parts;  // the TLS library's view of the key (tls_parts.h)

class node_identity {
public:
    // A file that cannot be read, is readable by group or others, or holds no Ed25519 key is
    // refused; error names the file.
    static std::unique_ptr<node_identity> load(const std::string& path, std::string& error);
    ~node_identity();
    node_identity(const node_identity&) = delete;
    node_identity& operator=(const node_identity&) = delete;

    const identity_digest& digest() const { return digest_; }
    const std::string& text() const { return text_; }
    const tls_parts& tls() const { return *tls_; }

private:
    node_identity() = default;
    identity_digest digest_{};
    std::string text_;
    std::unique_ptr<tls_parts> tls_;
};

// A fresh key pair in a new file of mode 0600 (never over an existing one); text is its identity.
bool write_new_identity(const std::string& path, std::string& text, std::string& error);

}  // namespace velna
