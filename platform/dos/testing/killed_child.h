// Crash tests: a piece of work in a child process, killed at a chosen moment of it.
#pragma once
#include <chrono>
#include <functional>

namespace platform::testing {

// Forks; the child sets itself up, calls begun() where the timed part starts, and ends with
// work's result as its exit status. The child is killed delay after begun(): true when that
// came before it was done. ran, when given, is the time from begun() to the kill or the end.
bool run_killed_after(const std::function<int(const std::function<void()>& begun)>& work,
                      std::chrono::microseconds delay, std::chrono::microseconds* ran = nullptr);

// A child process that takes something (hold() says whether it has it) and keeps it until it
// is killed, as a crash would end it; the destructor kills it if kill() did not.
class holding_child {
public:
    explicit holding_child(const std::function<bool()>& hold);
    ~holding_child() { kill(); }
    holding_child(const holding_child&) = delete;
    holding_child& operator=(const holding_child&) = delete;
    bool holds() const { return holds_; }
    void kill();

private:
    int pid_ = -1;
    bool holds_ = false;
};

}  // namespace platform::testing
