#include "platform/dos/testing/killed_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::testing {

bool run_killed_after(const std::function<int(const std::function<void()>& begun)>& work,
                      std::chrono::microseconds delay, std::chrono::microseconds* ran) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        auto begun = [&] {
            if (write(ready[1], "r", 1) != 1) _exit(3);
        };
        _exit(work(begun));
    }
    close(ready[1]);
    char c;
    // The child's exit closes its end, which ends the read and the poll early.
    auto t0 = std::chrono::steady_clock::now();
    if (read(ready[0], &c, 1) == 1) {
        t0 = std::chrono::steady_clock::now();
        pollfd done{ready[0], POLLIN, 0};
        timespec wait{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
        ppoll(&done, 1, &wait, nullptr);
    }
    if (ran) *ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

holding_child::holding_child(const std::function<bool()>& hold) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        char said = hold() ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char said = 0;
    holds_ = pid_ > 0 && read(ready[0], &said, 1) == 1 && said == 'y';
    close(ready[0]);
}

void holding_child::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace platform::testing
