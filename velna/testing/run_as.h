// Starting a program as another account with an environment of its own, for the tests of who
// may call a node and how programs find it.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"

namespace velna::test_util {

struct child_output {
    int status = -1;  // exit status, or -1 when it did not exit
    std::string out, err;
};

// argv as uid (and gid), with exactly env, standard output and error to out and err.
inline pid_t spawn_as(const std::vector<std::string>& argv, const std::vector<std::string>& env, uid_t uid,
                      gid_t gid, int out, int err) {
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cargv.push_back(nullptr);
    cenv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    return pid;
}

inline int wait_exit(pid_t pid) {
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

inline std::string read_whole(int fd) {
    std::string s;
    ::lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Runs argv to its end as uid with exactly env.
inline child_output run_as(const std::vector<std::string>& argv, const std::vector<std::string>& env, uid_t uid,
                           gid_t gid) {
    int out = ::memfd_create("out", MFD_CLOEXEC), err = ::memfd_create("err", MFD_CLOEXEC);
    child_output r;
    r.status = wait_exit(spawn_as(argv, env, uid, gid, out, err));
    r.out = read_whole(out);
    r.err = read_whole(err);
    ::close(out);
    ::close(err);
    return r;
}

// A velnad started as an account with an environment of its own, stopped with SIGTERM when it
// goes; its log lines collect in log_path.
class velnad_as {
public:
    velnad_as(const std::string& velnad, const std::string& profile, const std::string& log_path,
              const std::vector<std::string>& env, uid_t uid = 0, gid_t gid = 0) : log_(log_path) {
        int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        pid_ = spawn_as({velnad, "--profile", profile}, env, uid, gid, fd, fd);
        ::close(fd);
    }
    ~velnad_as() { stop(); }
    velnad_as(const velnad_as&) = delete;
    velnad_as& operator=(const velnad_as&) = delete;

    // Waits until it says it is up (true) or has ended (false, status() then tells how).
    bool up(std::chrono::milliseconds within = std::chrono::seconds(10)) {
        vn_test::eventually([&] { return log().find("up: programs at") != std::string::npos || ended(); }, within);
        return !ended() && log().find("up: programs at") != std::string::npos;
    }
    std::string log() const {
        int fd = ::open(log_.c_str(), O_RDONLY | O_CLOEXEC);
        std::string s = fd >= 0 ? read_whole(fd) : "";
        if (fd >= 0) ::close(fd);
        return s;
    }
    void signal(int sig) const { ::kill(pid_, sig); }
    int stop() {
        if (pid_ > 0 && status_ == not_ended) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        return status_;
    }
    bool ended() {
        int st = 0;
        if (status_ == not_ended && ::waitpid(pid_, &st, WNOHANG) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return status_ != not_ended;
    }
    int status() { return ended() ? status_ : not_ended; }

    static constexpr int not_ended = -2;

private:
    std::string log_;
    pid_t pid_ = -1;
    int status_ = not_ended;
};

}  // namespace velna::test_util
