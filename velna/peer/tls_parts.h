// What the TLS channel needs of this node's identity, in the TLS library's own types. Only the
// identity and the channel include it, so the library's headers stay out of everything else.
#pragma once
#include <gnutls/gnutls.h>

namespace velna {

struct tls_parts {
    // Holds the private key and the raw public key this node shows its peers.
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_priority_t priorities = nullptr;  // TLS 1.3 only, raw public keys only

    tls_parts() = default;
    ~tls_parts();
    tls_parts(const tls_parts&) = delete;
    tls_parts& operator=(const tls_parts&) = delete;
};

}  // namespace velna
