#include "platform/link/velna_frame.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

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

// Reads first and waits only when nothing is there: a busy stream costs one call per read.
frame_status read_exact(int fd, std::uint8_t* buf, std::size_t n, frame_deadline deadline) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, buf + got, n - got, MSG_DONTWAIT);
        if (r == 0) return frame_status::closed;
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return errno == ECONNRESET ? frame_status::closed : frame_status::error;
            frame_status why = frame_status::error;
            if (!wait_for(fd, POLLIN, deadline, why)) return why;
            continue;
        }
        got += static_cast<std::size_t>(r);
    }
    return frame_status::ok;
}

}  // namespace

frame_status read_frame(int fd, velna_frame& frame, frame_deadline deadline, std::size_t cap) {
    std::uint8_t head[5];
    frame_status s = read_exact(fd, head, 4, deadline);
    if (s != frame_status::ok) return s;
    velna_bytes::reader r(std::span<const std::uint8_t>(head, 4));
    std::uint32_t length = r.u32();
    if (length == 0 || length > cap || length > velna_frame_cap) return frame_status::bad_length;
    s = read_exact(fd, head + 4, 1, deadline);
    if (s != frame_status::ok) return s;
    frame.type = head[4];
    frame.payload.resize(length - 1);
    return read_exact(fd, frame.payload.data(), frame.payload.size(), deadline);
}

bool write_frame(int fd, std::uint8_t type, std::span<const std::uint8_t> payload,
                 frame_deadline deadline) {
    if (payload.size() + 1 > velna_frame_cap) return false;
    std::vector<std::uint8_t> head;
    velna_bytes::writer w(head);
    w.u32(static_cast<std::uint32_t>(payload.size() + 1));
    w.u8(type);
    // The head and the payload in one call, neither copied.
    iovec parts[2] = {{head.data(), head.size()},
                      {const_cast<std::uint8_t*>(payload.data()), payload.size()}};
    std::size_t total = head.size() + payload.size(), sent = 0;
    while (sent < total) {
        iovec left[2];
        int count = 0;
        std::size_t skip = sent;
        for (const auto& part : parts) {
            if (skip >= part.iov_len) {
                skip -= part.iov_len;
                continue;
            }
            left[count++] = {static_cast<std::uint8_t*>(part.iov_base) + skip, part.iov_len - skip};
            skip = 0;
        }
        msghdr m{};
        m.msg_iov = left;
        m.msg_iovlen = static_cast<std::size_t>(count);
        ssize_t r = ::sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            frame_status why = frame_status::error;
            if (!wait_for(fd, POLLOUT, deadline, why)) return false;
            continue;
        }
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace platform
