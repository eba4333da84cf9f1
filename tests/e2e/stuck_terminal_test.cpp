// A terminal that stops reading: the program's output backs up until its writes wait. It must
// not spin while it waits, a SIGTERM must still end it (and put the terminal's mode back), and
// a hang-up must end it cleanly.
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/e2e/program_under_test.h"

namespace vn_e2e {
namespace {

// The program on the slave side of a pseudo-terminal of the test's own, as its controlling
// terminal. The test reads the master only when it says so.
class pty_program {
public:
    pty_program(const std::vector<std::string>& argv, const tmux_pane::environment& env) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
        tcgetattr(slave_, &mode_before_);
        std::vector<std::string> env_store = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
        for (const auto& [k, v] : env) env_store.push_back(k + "=" + v);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            std::vector<char*> args, envp;
            std::vector<std::string> argv_store = argv;
            for (auto& a : argv_store) args.push_back(a.data());
            args.push_back(nullptr);
            for (auto& e : env_store) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~pty_program() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close_master();
        close(slave_);
    }
    int pid() const { return pid_; }
    // Reads the output until text has come.
    bool read_until(std::string_view text, std::chrono::milliseconds timeout = 5s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (seen_.find(text) == std::string::npos) {
            pollfd p{master_, POLLIN, 0};
            if (std::chrono::steady_clock::now() >= deadline || poll(&p, 1, 50) < 0) return false;
            char buf[4096];
            if (p.revents & POLLIN) {
                ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) seen_.append(buf, static_cast<std::size_t>(n));
            }
        }
        return true;
    }
    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    // Whether the program sits in a write to the terminal.
    bool blocked_writing() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        return in >> number && (number == 1 || number == 20);  // write, writev
    }
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 5s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = st;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }
    void close_master() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    termios mode_now() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    const termios& mode_before() const { return mode_before_; }

private:
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string seen_;
    termios mode_before_{};
};

class stuck_terminal : public ::testing::TestWithParam<program_under_test> {
protected:
    void SetUp() override {
        if (bin_dir().empty()) GTEST_SKIP() << "VN_BIN is not set";
        std::vector<std::string> argv = {bin_dir() + "/" + GetParam().name};
        argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
        program.emplace(argv, files.environment());
        ASSERT_TRUE(program->read_until(GetParam().up_text)) << "never came up";
        // From here nothing reads: each resize redraws the screen until the writes back up.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        for (int i = 0; !program->blocked_writing(); ++i) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the output never backed up";
            program->resize(i % 2 ? 80 : 120, i % 2 ? 25 : 40);
            std::this_thread::sleep_for(2ms);  // lets the program take each resize on its own
        }
        long before = cpu_ticks(program->pid());
        std::this_thread::sleep_for(500ms);  // the interval measured
        EXPECT_LT(cpu_ticks(program->pid()) - before, sysconf(_SC_CLK_TCK) / 10) << "spins while it waits";
    }
    program_tree files{GetParam()};
    std::optional<pty_program> program;
};

TEST_P(stuck_terminal, a_sigterm_still_ends_it_and_puts_the_mode_back) {
    ASSERT_EQ(kill(program->pid(), SIGTERM), 0);
    auto status = program->wait_exit();
    ASSERT_TRUE(status.has_value()) << "a SIGTERM did not end it while its terminal was stuck";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    const termios now = program->mode_now(), before = program->mode_before();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG));
}

TEST_P(stuck_terminal, a_hang_up_ends_it_cleanly) {
    program->close_master();
    auto status = program->wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after its terminal went away";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by a signal, files left as they were";
}

INSTANTIATE_TEST_SUITE_P(programs, stuck_terminal, ::testing::ValuesIn(programs_at_each_clock()),
                         [](const auto& p) { return label(p.param); });

}  // namespace
}  // namespace vn_e2e
