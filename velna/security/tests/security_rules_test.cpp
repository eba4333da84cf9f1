// The rules in force are answered at once while a re-read of the security file is stuck on
// its log line (a journal that takes nothing): the read, the clock and the log are never under
// the lock that current() takes.
#include "velna/security/security_rules.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "velna/testing/security_lan.h"

namespace velna::testing {
namespace {

using vn_test::eventually;

// Standard error as a pipe that is full, so the next log line blocks until drain().
class stuck_stderr {
public:
    stuck_stderr() {
        if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
        saved_ = ::dup(STDERR_FILENO);
        ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
        std::string fill(4096, '.');
        while (::write(pipe_[1], fill.data(), fill.size()) > 0) {
        }
        ::fcntl(pipe_[1], F_SETFL, 0);
        ::dup2(pipe_[1], STDERR_FILENO);
    }
    ~stuck_stderr() {
        drain_until([] { return true; });
    }
    bool ok() const { return saved_ >= 0; }
    // Standard error back as it was, and the pipe read until done holds.
    template <typename Done>
    void drain_until(Done done) {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        char buf[4096];
        eventually([&] {
            while (::read(pipe_[0], buf, sizeof buf) > 0) {
            }
            return done();
        });
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

TEST(security_rules_lock, TheRulesInForceAreAnsweredWhileARereadIsStuckOnItsLogLine) {
    scratch_dir dir;
    std::filesystem::create_directory(dir.root() / "secu");
    vnsecu_file secu(dir.path("secu"));
    secu.add(security::testing::user_entry("CLERK", "X", 7, 1));
    platform::dos_clock clock("");
    std::string error;
    auto rules = security_rules::open(secu.host_path(), 'C', "SERVER1", clock, error);
    ASSERT_TRUE(rules) << error;
    auto before = rules->current();
    ASSERT_TRUE(before);

    stuck_stderr log;
    ASSERT_TRUE(log.ok());
    auto rereading = std::async(std::launch::async, [&] { rules->reload(); });
    // The new rules are in force before their log line is written; asking for them must not
    // wait for it.
    auto asking = std::async(
        std::launch::async, [&] { return eventually([&] { return rules->current() != before; }); });
    bool answered = eventually(
        [&] { return asking.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    bool log_was_stuck = rereading.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    log.drain_until(
        [&] { return rereading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(answered) << "current() waited for a log line";
    EXPECT_TRUE(asking.get());
    EXPECT_TRUE(log_was_stuck) << "the reread's log line never blocked: nothing was shown";
    EXPECT_NE(rules->summary().find("1 password"), std::string::npos) << rules->summary();
}

}  // namespace
}  // namespace velna::testing
