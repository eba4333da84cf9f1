// A pseudo-terminal for running the terminal back end in a test or a benchmark: the back end
// works on the slave side, the test reads what it sent and types on the master side.
#pragma once
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::testing {

class pty_pair {
public:
    pty_pair(int rows, int cols) {
        struct winsize ws {};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
    }
    ~pty_pair() {
        close_master();
        close(slave_);
    }
    pty_pair(const pty_pair&) = delete;
    pty_pair& operator=(const pty_pair&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }

    void resize(int rows, int cols) {
        struct winsize ws {};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    void type(std::string_view bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("pty write");
    }
    void close_master() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    // Everything written to the slave so far: a marker goes in behind it, and the master is
    // read until the marker comes out, so no wait is guessed.
    std::string drain() {
        static constexpr std::string_view marker = "\x01\x02@@end-of-output@@\x02\x01";
        if (write(slave_, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
            throw std::runtime_error("pty marker write");
        std::string got;
        while (got.size() < marker.size() ||
               std::string_view(got).substr(got.size() - marker.size()) != marker) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) throw std::runtime_error("pty: output stopped");
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) throw std::runtime_error("pty read");
            got.append(buf, static_cast<std::size_t>(n));
        }
        got.resize(got.size() - marker.size());
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace platform::testing
