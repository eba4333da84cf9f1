// Where a printer port's output goes: appended to a file, sent to a CUPS queue, or piped to a
// command.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_impl.h"

extern char** environ;

namespace platform::dos_detail {

namespace {

class file_sink final : public printer_sink {
public:
    explicit file_sink(unique_fd fd) : fd_(std::move(fd)) {}
    long write(const void* buf, std::size_t count) override {
        const char* p = static_cast<const char*>(buf);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::write(fd_.get(), p + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return done ? static_cast<long>(done) : -dos_error::access_denied;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<long>(done);
    }
    int close() override {
        fd_.reset();
        return 0;
    }

private:
    unique_fd fd_;
};

// A socket rather than a pipe, so that a command that has gone away gives an error on send
// (MSG_NOSIGNAL) instead of SIGPIPE killing the program.
class pipe_sink final : public printer_sink {
public:
    pipe_sink(unique_fd sock, pid_t pid) : sock_(std::move(sock)), pid_(pid) {}
    ~pipe_sink() override { close(); }
    long write(const void* buf, std::size_t count) override {
        const char* p = static_cast<const char*>(buf);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::send(sock_.get(), p + done, count - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return done ? static_cast<long>(done) : -dos_error::access_denied;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<long>(done);
    }
    // The command is stopped rather than waited for: what it was given is not to be printed.
    int cancel() override {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        close();
        return 0;
    }
    int close() override {
        if (pid_ <= 0) return 0;
        sock_.reset();  // end of input for the command
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -dos_error::access_denied;
    }

private:
    unique_fd sock_;
    pid_t pid_;
};

std::unique_ptr<printer_sink> spawn_sink(const char* file, std::vector<std::string> args, int& error) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        error = dos_error_of(errno);
        return nullptr;
    }
    unique_fd ours(sv[0]), theirs(sv[1]);
    shutdown(ours.get(), SHUT_RD);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, file, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = dos_error::access_denied;
        return nullptr;
    }
    return std::make_unique<pipe_sink>(std::move(ours), pid);
}

}  // namespace

}  // namespace platform::dos_detail

namespace platform {

using namespace dos_detail;

std::unique_ptr<printer_sink> open_printer(const std::string& setting, int& error) {
    error = dos_error::access_denied;
    auto colon = setting.find(':');
    if (colon == std::string::npos) return nullptr;
    std::string kind = setting.substr(0, colon);
    std::string target = setting.substr(colon + 1);
    if (target.empty()) return nullptr;
    if (kind == "file") {
        int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = dos_error_of(errno);
            return nullptr;
        }
        return std::make_unique<file_sink>(unique_fd(fd));
    }
    if (kind == "cups") return open_cups_queue(target, error);
    if (kind == "command") return spawn_sink("/bin/sh", {"sh", "-c", target}, error);
    return nullptr;
}

}  // namespace platform
