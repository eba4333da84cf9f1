// A command as a printer. The command runs under a guard, a child of ours that leads a process
// group of its own and passes our bytes on to the command's standard input. The command sees
// the end of its input only when we say the print is whole; when we give the print up, or die,
// the guard ends the command's whole group (TERM, then KILL) before it can take a cut print for
// a whole one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/dos_impl.h"
#include "platform/error_text.h"

extern char** environ;

namespace platform::dos_detail {

namespace {

constexpr std::uint8_t whole_print = 'E';
constexpr int guard_fail_status = 125;
constexpr std::chrono::milliseconds term_grace{2000};
constexpr int data_fd_in_guard = 3, lifeline_fd_in_guard = 4;

void nap_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Waits up to grace for pid; false when it is still there.
bool reaped_within(pid_t pid, std::chrono::milliseconds grace, int& status) {
    for (long waited = 0;; waited += 5) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (waited >= grace.count()) return false;
        nap_ms(5);
    }
}

// Only calls that are safe after fork in a threaded process, until exec.
void close_the_rest(int from) {
    if (close_range(static_cast<unsigned>(from), ~0U, 0) == 0) return;
    rlimit r{};
    long top = getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < 65536 ? static_cast<long>(r.rlim_cur) : 65536;
    for (long fd = from; fd < top; ++fd) ::close(static_cast<int>(fd));
}

void set_signal(int sig, void (*handler)(int)) {
    struct sigaction a {};
    a.sa_handler = handler;
    sigaction(sig, &a, nullptr);
}

void default_signals() {
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD}) set_signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void end_group_and_exit() {
    kill(0, SIGTERM);
    int status = 0;
    (void)reaped_within(-1, term_grace, status);
    kill(0, SIGKILL);
    _exit(guard_fail_status);
}

int status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return guard_fail_status;
}

[[noreturn]] void run_guard(int data, int lifeline, char* const argv[]) {
    setpgid(0, 0);
    default_signals();
    // Out of the way first, so that neither lands on the other's new number.
    data = fcntl(data, F_DUPFD, 10);
    lifeline = fcntl(lifeline, F_DUPFD, 10);
    if (data < 0 || lifeline < 0 || dup2(data, data_fd_in_guard) < 0 || dup2(lifeline, lifeline_fd_in_guard) < 0)
        _exit(guard_fail_status);
    close_the_rest(lifeline_fd_in_guard + 1);
    int to_command[2];
    if (pipe(to_command) != 0) _exit(guard_fail_status);
    pid_t command = fork();
    if (command < 0) _exit(guard_fail_status);
    if (command == 0) {
        if (dup2(to_command[0], 0) < 0) _exit(127);
        close_the_rest(3);
        execve("/bin/sh", argv, environ);
        _exit(127);
    }
    ::close(to_command[0]);
    // Our TERM is for the command; a command gone away is a failed write, not our death.
    set_signal(SIGTERM, SIG_IGN);
    set_signal(SIGPIPE, SIG_IGN);
    fcntl(to_command[1], F_SETFL, O_NONBLOCK);
    static char buf[64 * 1024];
    ssize_t held = 0, sent = 0;  // bytes of buf not yet taken by the command
    bool whole = false, input_ended = false;
    for (;;) {
        // The lifeline is watched while the command is slow too: our end is the command's end.
        pollfd p[3] = {{whole ? -1 : lifeline_fd_in_guard, POLLIN, 0},
                       {held > sent || input_ended ? -1 : data_fd_in_guard, POLLIN, 0},
                       {held > sent ? to_command[1] : -1, POLLOUT, 0}};
        if (poll(p, 3, -1) < 0) {
            if (errno == EINTR) continue;
            end_group_and_exit();
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t said = 0;
            ssize_t n = read(lifeline_fd_in_guard, &said, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n != 1 || said != whole_print) end_group_and_exit();
            whole = true;
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(data_fd_in_guard, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) end_group_and_exit();
            if (n == 0) input_ended = true;
            held = n > 0 ? n : 0;
            sent = 0;
        }
        if (p[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
            ssize_t w = write(to_command[1], buf + sent, static_cast<std::size_t>(held - sent));
            if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (w <= 0) {
                // The command stopped reading: what it did with the print is its exit status.
                ::close(to_command[1]);
                int status = 0;
                while (waitpid(command, &status, 0) < 0 && errno == EINTR) {
                }
                if (status_code(status) != 0) _exit(status_code(status));
                // A command that ends content takes the rest as read.
                ssize_t n;
                while ((n = read(data_fd_in_guard, buf, sizeof buf)) != 0)
                    if (n < 0 && errno != EINTR) break;
                _exit(0);
            }
            sent += w;
        }
        if (input_ended && held == sent && whole) break;
    }
    ::close(to_command[1]);
    int status = 0;
    while (waitpid(command, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(status_code(status));
}

class command_sink final : public printer_sink {
public:
    command_sink(unique_fd data, unique_fd lifeline, pid_t guard, const printer_limits& limits)
        : data_(std::move(data)), lifeline_(std::move(lifeline)), guard_(guard), limits_(limits) {}
    ~command_sink() override { cancel(); }

    long write(const void* buf, std::size_t count) override {
        if (guard_ <= 0) return -dos_error::access_denied;
        const char* p = static_cast<const char*>(buf);
        std::size_t done = 0;
        auto last_taken = std::chrono::steady_clock::now();
        while (done < count) {
            ssize_t n = ::send(data_.get(), p + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                last_taken = std::chrono::steady_clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (limits_.given_up()) return fail("print given up");
                if (std::chrono::steady_clock::now() - last_taken >= limits_.write_timeout)
                    return fail("the command took no data for " +
                                std::to_string(limits_.write_timeout.count() / 1000) + " s");
                pollfd w{data_.get(), POLLOUT, 0};
                ::poll(&w, 1, 100);
                continue;
            }
            // The guard has gone: the command stopped reading.
            data_.reset();
            lifeline_.reset();
            return fail(ended_how(wait_for_guard()));
        }
        return static_cast<long>(done);
    }

    int close() override {
        if (guard_ <= 0) return 0;
        std::uint8_t whole = whole_print;
        bool told = ::send(lifeline_.get(), &whole, 1, MSG_NOSIGNAL) == 1;
        data_.reset();
        lifeline_.reset();
        if (!told) {
            cancel();
            return static_cast<int>(fail("the command went away"));
        }
        int status = wait_for_guard();
        if (status == 0) return 0;
        return static_cast<int>(fail(ended_how(status)));
    }

    int cancel() override {
        if (guard_ <= 0) return 0;
        // Without a whole-print word the guard ends the command itself; we end it if it cannot.
        data_.reset();
        lifeline_.reset();
        int status = 0;
        if (!reaped_within(guard_, term_grace + std::chrono::milliseconds(500), status)) {
            kill(-guard_, SIGKILL);
            while (waitpid(guard_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        guard_ = -1;
        return 0;
    }

private:
    long fail(const std::string& why) {
        failure_ = why;
        return -dos_error::access_denied;
    }

    // The guard's exit status (the command's), waiting as long as a write may; a give-up ends
    // the wait and the command.
    int wait_for_guard() {
        int status = 0;
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            pid_t r = waitpid(guard_, &status, WNOHANG);
            if (r == guard_ || (r < 0 && errno != EINTR)) break;
            if (limits_.given_up() || std::chrono::steady_clock::now() - start >= limits_.write_timeout) {
                kill(-guard_, SIGTERM);
                if (!reaped_within(guard_, term_grace, status)) {
                    kill(-guard_, SIGKILL);
                    while (waitpid(guard_, &status, 0) < 0 && errno == EINTR) {
                    }
                }
                guard_ = -1;
                return -1;
            }
            nap_ms(5);
        }
        guard_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }

    static std::string ended_how(int code) {
        if (code < 0) return "the command did not finish in time and was ended";
        if (code == guard_fail_status) return "the command could not be run";
        if (code > 128) return "the command was ended by signal " + std::to_string(code - 128);
        return "the command exited with status " + std::to_string(code);
    }

    unique_fd data_, lifeline_;
    pid_t guard_;
    printer_limits limits_;
};

}  // namespace

std::unique_ptr<printer_sink> open_command(const std::string& command, int& error, std::string* why,
                                           const printer_limits& limits) {
    auto failed = [&](const char* what) -> std::unique_ptr<printer_sink> {
        error = dos_error_of(errno);
        if (why) *why = std::string(what) + ": " + platform::error_text(errno);
        return nullptr;
    };
    int sv[2], life[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return failed("socketpair");
    unique_fd ours(sv[0]), theirs(sv[1]);
    // A socket, not a pipe: a word to a guard that has gone is an error, never SIGPIPE.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, life) != 0) return failed("socketpair");
    unique_fd life_read(life[0]), life_write(life[1]);
    shutdown(ours.get(), SHUT_RD);
    // Everything the child needs is made before the fork.
    std::string arg0 = "sh", arg1 = "-c", arg2 = command;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    pid_t guard = fork();
    if (guard < 0) return failed("fork");
    if (guard == 0) run_guard(theirs.get(), life_read.get(), argv);
    // So that a kill of the group can never miss a command the guard has not yet grouped.
    setpgid(guard, guard);
    return std::make_unique<command_sink>(std::move(ours), std::move(life_write), guard, limits);
}

}  // namespace platform::dos_detail
