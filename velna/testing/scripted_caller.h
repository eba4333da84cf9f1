// The far end of one of the daemon's connections in a fuzz target: says the input, then reads
// whatever comes back until the daemon lets go.
#pragma once
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <thread>

#include "tests/fuzz/fuzz_check.h"

namespace fuzz {

class scripted_caller {
public:
    scripted_caller(const std::uint8_t* data, std::size_t size) {
        FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) == 0);
        talker_ = std::thread([fd = fds_[0], data, size] {
            std::size_t sent = 0;
            while (sent < size) {
                ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            shutdown(fd, SHUT_WR);
            char sink[4096];
            while (recv(fd, sink, sizeof sink, 0) > 0) {
            }
        });
    }
    ~scripted_caller() {
        shutdown(fds_[1], SHUT_RDWR);
        close(fds_[1]);
        talker_.join();
        close(fds_[0]);
    }
    scripted_caller(const scripted_caller&) = delete;
    scripted_caller& operator=(const scripted_caller&) = delete;

    // The daemon's end of the connection.
    int daemon_fd() const { return fds_[1]; }

private:
    int fds_[2] = {-1, -1};
    std::thread talker_;
};

}  // namespace fuzz
