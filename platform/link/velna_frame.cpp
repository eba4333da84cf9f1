#include "platform/link/velna_frame.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/link/velna_bytes.h"

namespace platform {

int wait_ms(frame_deadline deadline) {
    if (deadline == frame_deadline::max()) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > 60000 ? 60000 : static_cast<int>(left.count());
}

namespace {

bool wait_for(int fd, short events, frame_deadline deadline, frame_status& why) {
    for (;;) {
        pollfd p{fd, events, 0};
        int ms = wait_ms(deadline);
        int r = ::poll(&p, 1, ms);
        if (r > 0) return true;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            why = frame_status::error;
            return false;
        }
        if (ms == 0 || wait_ms(deadline) == 0) {
            why = frame_status::timeout;
            return false;
        }
    }
}

frame_status read_exact(int fd, std::uint8_t* buf, std::size_t n, frame_deadline deadline) {
    std::size_t got = 0;
    while (got < n) {
        frame_status why = frame_status::error;
        if (!wait_for(fd, POLLIN, deadline, why)) return why;
        ssize_t r = ::recv(fd, buf + got, n - got, 0);
        if (r == 0) return frame_status::closed;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return errno == ECONNRESET ? frame_status::closed : frame_status::error;
        }
        got += static_cast<std::size_t>(r);
    }
    return frame_status::ok;
}

}  // namespace

frame_status read_frame(int fd, velna_frame& frame, frame_deadline deadline) {
    std::uint8_t head[4];
    frame_status s = read_exact(fd, head, sizeof head, deadline);
    if (s != frame_status::ok) return s;
    velna_bytes::reader r(head);
    std::uint32_t length = r.u32();
    if (length == 0 || length > velna_frame_cap) return frame_status::bad_length;
    std::vector<std::uint8_t> body(length);
    s = read_exact(fd, body.data(), body.size(), deadline);
    if (s != frame_status::ok) return s;
    frame.type = body[0];
    frame.payload.assign(body.begin() + 1, body.end());
    return frame_status::ok;
}

bool write_frame(int fd, std::uint8_t type, std::span<const std::uint8_t> payload,
                 frame_deadline deadline) {
    if (payload.size() + 1 > velna_frame_cap) return false;
    std::vector<std::uint8_t> out;
    out.reserve(payload.size() + 5);
    velna_bytes::writer w(out);
    w.u32(static_cast<std::uint32_t>(payload.size() + 1));
    w.u8(type);
    w.bytes(payload);
    std::size_t sent = 0;
    while (sent < out.size()) {
        frame_status why = frame_status::error;
        if (!wait_for(fd, POLLOUT, deadline, why)) return false;
        ssize_t r = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace platform
