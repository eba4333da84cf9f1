#include "platform/screen/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// What the handlers need, set before they are installed and cleared after they are removed.
// The only mutable globals of the terminal: a signal handler has nowhere else to look.
volatile std::sig_atomic_t resized_flag = 0;
volatile std::sig_atomic_t hangup_flag = 0;
volatile std::sig_atomic_t armed = 0;
int wake_write_fd = -1;
int restore_fd = -1;
struct termios saved_mode;
char restore_bytes[256];
std::size_t restore_length = 0;
bool exit_hook_registered = false;

constexpr int caught[] = {SIGWINCH, SIGHUP, SIGINT, SIGTERM};
struct sigaction previous[std::size(caught)];

void wake() {
    if (wake_write_fd < 0) return;
    int saved_errno = errno;
    char b = 1;
    [[maybe_unused]] auto n = write(wake_write_fd, &b, 1);  // full pipe: already woken
    errno = saved_errno;
}

// Async-signal-safe: fcntl(2), write(2) and tcsetattr(3) only. A terminal that has stopped
// reading gets what fits: waiting on it here would keep a signalled program alive for ever.
void restore_terminal() {
    if (!armed) return;
    armed = 0;
    const int flags = fcntl(restore_fd, F_GETFL);
    if (flags >= 0) fcntl(restore_fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    while (done < restore_length) {
        ssize_t n = write(restore_fd, restore_bytes + done, restore_length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (flags >= 0) fcntl(restore_fd, F_SETFL, flags);
    tcsetattr(restore_fd, TCSANOW, &saved_mode);
}

extern "C" void on_signal(int sig) {
    switch (sig) {
        case SIGWINCH:
            resized_flag = 1;
            wake();
            return;
        case SIGHUP:
            // The terminal is gone: the key loop ends the program so that it closes its files.
            hangup_flag = 1;
            wake();
            return;
        default:
            restore_terminal();
            std::signal(sig, SIG_DFL);
            std::raise(sig);  // delivered as the handler returns
    }
}

extern "C" void restore_at_exit() { restore_terminal(); }

}  // namespace

terminal_signals::terminal_signals(int tty_fd) {
    if (armed || wake_write_fd >= 0) throw std::logic_error("a terminal is already open");
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("terminal: pipe");
    wake_read_ = fds[0];
    wake_write_fd = fds[1];
    restore_fd = tty_fd;
    tcgetattr(tty_fd, &saved_mode);
    restore_length = 0;
    resized_flag = 0;
    hangup_flag = 0;
    armed = 1;
    if (!exit_hook_registered) exit_hook_registered = std::atexit(restore_at_exit) == 0;

    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : caught) sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &sa, &previous[i]);
}

terminal_signals::~terminal_signals() {
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &previous[i], nullptr);
    armed = 0;
    close(wake_write_fd);
    wake_write_fd = -1;
    close(wake_read_);
}

void terminal_signals::set_restore_bytes(const std::string& bytes) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    restore_length = std::min(bytes.size(), sizeof restore_bytes);
    std::memcpy(restore_bytes, bytes.data(), restore_length);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void terminal_signals::disarm() { armed = 0; }

terminal_events terminal_signals::take_events() {
    char buf[64];
    while (read(wake_read_, buf, sizeof buf) > 0) {
    }
    terminal_events ev;
    if (resized_flag) {
        resized_flag = 0;
        ev.resized = true;
    }
    if (hangup_flag) hung_up_ = true;
    ev.hung_up = hung_up_;
    return ev;
}

}  // namespace platform
