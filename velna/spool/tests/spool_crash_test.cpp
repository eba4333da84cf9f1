// An engine killed at any moment while it captures a job and prints it: after a restart what
// the program had handed over is printed, whole and in order, and nothing a finished print
// recorded is printed again. A print the kill cut off may show ahead of the whole one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

constexpr int chunks = 20;

std::string chunk(int i) { return "chunk " + std::to_string(i) + " of the report\r\n"; }

class spool_crash : public spool_test {
protected:
    // In a child: the chunks printed on WS1's LPT1, one acknowledgement byte each, the port
    // closed (the job queued), then waits until it is printed and says so with a 'd'. Killed
    // after delay from its start; how many chunks it had acknowledged, or -1 when not killed.
    int killed_after(std::chrono::microseconds delay, std::chrono::microseconds* ran = nullptr) {
        int pipe_fd[2];
        if (pipe(pipe_fd) != 0) return -2;
        pid_t child = fork();
        if (child == 0) {
            close(pipe_fd[0]);
            std::string error;
            auto e = engine::open(cfg, error);
            if (!e || write(pipe_fd[1], "r", 1) != 1) _exit(2);
            for (int i = 0; i < chunks; ++i) {
                if (e->capture_write(ws1, to_bytes(chunk(i))) != 0) _exit(2);
                if (write(pipe_fd[1], "c", 1) != 1) _exit(2);
            }
            if (e->capture_close(ws1) != 0) _exit(2);
            while (!e->queue(1).empty()) usleep(1000);
            if (write(pipe_fd[1], "d", 1) != 1) _exit(2);
            for (;;) pause();
        }
        close(pipe_fd[1]);
        char c = 0;
        int acks = 0;
        bool done = false;
        auto t0 = std::chrono::steady_clock::now();
        if (read(pipe_fd[0], &c, 1) == 1) {
            t0 = std::chrono::steady_clock::now();
            if (ran) {
                while (!done && read(pipe_fd[0], &c, 1) == 1) {
                    acks += c == 'c';
                    done = c == 'd';
                }
            } else {
                timespec wait{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
                pollfd none{-1, 0, 0};
                ppoll(&none, 1, &wait, nullptr);
            }
        }
        if (ran) *ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        fcntl(pipe_fd[0], F_SETFL, O_NONBLOCK);
        while (read(pipe_fd[0], &c, 1) == 1) {
            acks += c == 'c';
            done = done || c == 'd';
        }
        close(pipe_fd[0]);
        return done ? -1 : acks;
    }
};

// The whole job: the chunks up to one the kill may have cut, then the form feed.
bool is_job(const std::string& s, int at_least) {
    if (s.empty() || s.back() != '\x0C') return false;
    std::string text = s.substr(0, s.size() - 1), whole;
    int n = 0;
    while (n < chunks && text.starts_with(whole + chunk(n))) whole += chunk(n++);
    return n >= at_least && chunk(n).starts_with(text.substr(whole.size()));
}

TEST_F(spool_crash, a_killed_capture_or_print_is_printed_whole_once_after_a_restart) {
    std::string all;
    for (int i = 0; i < chunks; ++i) all += chunk(i);
    std::chrono::microseconds whole{};
    ASSERT_EQ(killed_after({}, &whole), -1) << "an unkilled run prints its job";
    ASSERT_EQ(printed(), all + "\x0C");

    std::mt19937 rng(16);
    std::uniform_int_distribution<long> at(0, whole.count());
    int killed = 0, cut_prints = 0;
    for (int i = 0; i < 24; ++i) {
        std::filesystem::remove_all(tree.path("spool"));
        tree.write_file("lpt1.out", "");
        const int acks = killed_after(std::chrono::microseconds(at(rng)));
        if (acks < 0) continue;  // printed before the kill came
        ++killed;
        const std::string before = printed();
        start();
        ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); })) << "kill " << i;
        eng->stop();
        eng.reset();
        const std::string out = printed();
        if (out.empty()) {
            EXPECT_EQ(acks, 0) << "kill " << i << ": handed-over data is lost";
            continue;
        }
        // The last whole job, and before it at most the start of one.
        std::size_t last = out.rfind(chunk(0));
        ASSERT_NE(last, std::string::npos) << "kill " << i << ": " << out;
        EXPECT_TRUE(is_job(out.substr(last), acks)) << "kill " << i << " after " << acks << ":\n" << out;
        const std::string ahead = out.substr(0, last);
        EXPECT_TRUE(out.substr(last).starts_with(ahead)) << "kill " << i << ": printed ahead:\n" << ahead;
        cut_prints += !ahead.empty();
        // Printed and recorded: a further restart prints nothing.
        start();
        EXPECT_TRUE(eng->queue(1).empty());
        eng->stop();
        eng.reset();
        EXPECT_EQ(printed(), out) << "kill " << i << ": printed again";
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("cut_prints", cut_prints);
}

}  // namespace
}  // namespace velna::spool::testing
