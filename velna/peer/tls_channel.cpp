#include "velna/peer/tls_channel.h"

#include <gnutls/gnutls.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "platform/link/velna_bytes.h"
#include "velna/peer/tls_parts.h"

namespace velna {

namespace {

using transport = tls_channel::transport;

// Waits until fd is ready for events, within the deadline of the operation under way.
bool ready(transport& t, short events) {
    for (;;) {
        pollfd p{t.fd, events, 0};
        int ms = platform::wait_ms(t.deadline);
        int r = ::poll(&p, 1, ms);
        if (r > 0) return true;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            t.error = errno;
            return false;
        }
        if (ms == 0 || platform::wait_ms(t.deadline) == 0) {
            t.timed_out = true;
            t.error = EAGAIN;
            return false;
        }
    }
}

// One read or write of the socket, waiting for it only when it would block; -1 with the error
// for the TLS library.
template <typename Op>
ssize_t transfer(transport& t, short events, Op op) {
    for (;;) {
        ssize_t n = op();
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!ready(t, events)) break;
            continue;
        }
        t.error = errno;
        break;
    }
    gnutls_transport_set_errno(t.session, t.error);
    return -1;
}

ssize_t pull(gnutls_transport_ptr_t p, void* data, size_t size) {
    auto& t = *static_cast<transport*>(p);
    return transfer(t, POLLIN, [&] { return ::recv(t.fd, data, size, MSG_DONTWAIT); });
}

ssize_t push(gnutls_transport_ptr_t p, const void* data, size_t size) {
    auto& t = *static_cast<transport*>(p);
    return transfer(t, POLLOUT, [&] { return ::send(t.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL); });
}

// For the TLS library's own waits: data within ms (and within our deadline), or not.
int pull_timeout(gnutls_transport_ptr_t p, unsigned int ms) {
    auto& t = *static_cast<transport*>(p);
    pollfd q{t.fd, POLLIN, 0};
    int left = platform::wait_ms(t.deadline);
    int wait = ms == GNUTLS_INDEFINITE_TIMEOUT ? left : static_cast<int>(ms);
    if (left >= 0 && (wait < 0 || wait > left)) wait = left;
    int r = ::poll(&q, 1, wait);
    return r < 0 && errno == EINTR ? 0 : r;
}

// A call that the TLS library may ask to repeat, repeated until it is done or the deadline
// has passed.
template <typename Call>
int until_done(const transport& t, Call call) {
    int r;
    do r = call();
    while ((r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) && !t.timed_out);
    return r;
}

}  // namespace

std::unique_ptr<tls_channel> tls_channel::open(int fd, role r, const node_identity& me,
                                               platform::frame_deadline deadline, failure& fault) {
    std::unique_ptr<tls_channel> c(new tls_channel);
    transport& t = c->io_;
    t.fd = fd;
    t.deadline = deadline;
    const tls_parts& parts = me.tls();
    // No session tickets: every connection proves both keys afresh.
    unsigned flags = (r == role::asker ? GNUTLS_CLIENT : GNUTLS_SERVER) | GNUTLS_ENABLE_RAWPK | GNUTLS_NO_TICKETS;
    if (gnutls_init(&t.session, flags) < 0) {
        t.session = nullptr;
        fault.why = "cannot start TLS";
        return nullptr;
    }
    gnutls_session_t s = t.session;
    if (gnutls_priority_set(s, parts.priorities) < 0 ||
        gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, parts.credentials) < 0) {
        fault.why = "cannot set up TLS";
        return nullptr;
    }
    if (r == role::answerer) gnutls_certificate_server_set_request(s, GNUTLS_CERT_REQUIRE);
    gnutls_transport_set_ptr(s, &t);
    gnutls_transport_set_pull_function(s, pull);
    gnutls_transport_set_push_function(s, push);
    gnutls_transport_set_pull_timeout_function(s, pull_timeout);
    gnutls_handshake_set_timeout(s, 0);  // the deadline is ours

    int e = until_done(t, [&] {
        int h = gnutls_handshake(s);
        // A warning alert is no reason to stop.
        return h == GNUTLS_E_WARNING_ALERT_RECEIVED ? GNUTLS_E_AGAIN : h;
    });
    if (e < 0) {
        fault.timed_out = t.timed_out;
        if (t.timed_out)
            fault.why = "no answer in time";
        else if (e == GNUTLS_E_FATAL_ALERT_RECEIVED)
            fault.why = std::string("TLS handshake refused: ") +
                        gnutls_alert_get_name(gnutls_alert_get(s));
        else
            fault.why = std::string("TLS handshake failed: ") + gnutls_strerror(e);
        return nullptr;
    }
    unsigned n = 0;
    const gnutls_datum_t* keys = gnutls_certificate_get_peers(s, &n);
    if (gnutls_protocol_get_version(s) != GNUTLS_TLS1_3 ||
        gnutls_certificate_type_get2(s, GNUTLS_CTYPE_PEERS) != GNUTLS_CRT_RAWPK || n != 1 || !keys) {
        fault.why = "TLS handshake without one raw public key";
        return nullptr;
    }
    c->peer_ = digest_of_key({keys[0].data, keys[0].size});
    c->open_ = true;
    return c;
}

tls_channel::~tls_channel() {
    if (!io_.session) return;
    if (open_) {
        // Tell the other end it was the whole conversation; a short wait, never a hang.
        io_.deadline = platform::deadline_in(std::chrono::milliseconds(100));
        io_.timed_out = false;
        until_done(io_, [&] { return gnutls_bye(io_.session, GNUTLS_SHUT_WR); });
    }
    gnutls_deinit(io_.session);
}

bool tls_channel::send(std::uint8_t type, std::span<const std::uint8_t> payload,
                       platform::frame_deadline deadline) {
    if (!open_ || payload.size() > payload_cap) return false;
    std::vector<std::uint8_t> out;
    out.reserve(payload.size() + 5);
    platform::velna_bytes::writer w(out);
    w.u32(static_cast<std::uint32_t>(payload.size() + 1));
    w.u8(type);
    w.bytes(payload);
    io_.deadline = deadline;
    io_.timed_out = false;
    // The frame's records go out together.
    gnutls_record_cork(io_.session);
    std::size_t sent = 0;
    while (sent < out.size()) {
        auto n = until_done(io_, [&] {
            return static_cast<int>(gnutls_record_send(io_.session, out.data() + sent, out.size() - sent));
        });
        if (n <= 0) {
            open_ = false;  // a record cut short cannot be taken up again
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    if (until_done(io_, [&] { return gnutls_record_uncork(io_.session, GNUTLS_RECORD_WAIT); }) < 0) {
        open_ = false;
        return false;
    }
    return true;
}

platform::frame_status tls_channel::read_exact(std::uint8_t* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        auto r = until_done(io_, [&] {
            return static_cast<int>(gnutls_record_recv(io_.session, buf + got, n - got));
        });
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        open_ = false;
        if (io_.timed_out) return platform::frame_status::timeout;
        // The end of the stream, with or without the TLS goodbye, or a reset.
        if (r == 0 || r == GNUTLS_E_PREMATURE_TERMINATION ||
            (r == GNUTLS_E_PULL_ERROR && (io_.error == ECONNRESET || io_.error == EPIPE)))
            return platform::frame_status::closed;
        return platform::frame_status::error;
    }
    return platform::frame_status::ok;
}

platform::frame_status tls_channel::receive(platform::velna_frame& frame, platform::frame_deadline deadline) {
    if (!open_) return platform::frame_status::error;
    io_.deadline = deadline;
    io_.timed_out = false;
    std::uint8_t head[4];
    if (auto s = read_exact(head, sizeof head); s != platform::frame_status::ok) return s;
    platform::velna_bytes::reader r(head);
    std::uint32_t length = r.u32();
    if (length == 0 || length > frame_cap_) {
        open_ = false;
        return platform::frame_status::bad_length;
    }
    std::vector<std::uint8_t> body(length);
    if (auto s = read_exact(body.data(), body.size()); s != platform::frame_status::ok) return s;
    frame.type = body[0];
    frame.payload.assign(body.begin() + 1, body.end());
    return platform::frame_status::ok;
}

}  // namespace velna
