// A real program in a real terminal: an 80 x 25 pane of a tmux server of its own, for
// end-to-end tests. Waiting polls the pane; nothing sleeps a guessed time.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vn_e2e {

using namespace std::chrono_literals;

// True when a tmux binary can be run.
bool tmux_available();

// The directory of the built programs (VN_BIN), or "" when unset.
std::string bin_dir();

class tmux_pane {
public:
    using environment = std::vector<std::pair<std::string, std::string>>;

    // Runs argv in a pane of a new, isolated tmux server. env is added to the pane's
    // environment (LANG is C.UTF-8 unless env says otherwise). Throws std::runtime_error when
    // the server does not start.
    explicit tmux_pane(const std::vector<std::string>& argv, const environment& env = {},
                       int cols = 80, int rows = 25);
    ~tmux_pane();
    tmux_pane(const tmux_pane&) = delete;
    tmux_pane& operator=(const tmux_pane&) = delete;

    // tmux key names ("F1", "Escape", "BTab", "C-c", "Enter"), one key each.
    void send_keys(const std::vector<std::string>& names);
    // Text typed as it stands.
    void send_text(std::string_view text);
    // Raw bytes, exactly these, in one write to the program.
    void send_bytes(std::string_view bytes);

    // The pane's 25 lines of text; with attributes, with their escape sequences.
    std::string capture(bool attributes = false) const;
    // Polls the pane until text appears in it; false after timeout.
    bool wait_for(std::string_view text, std::chrono::milliseconds timeout = 5s) const;
    // Polls until the captured text satisfies done; false after timeout.
    bool wait_until(const std::function<bool(const std::string&)>& done,
                    std::chrono::milliseconds timeout = 5s, bool attributes = false) const;
    // Polls until the program has ended; its exit status, or nothing after timeout.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 5s) const;
    std::optional<int> exit_status() const;

    void resize(int cols, int rows);

    // A tmux format expanded for the pane ("#{alternate_on}", "#{cursor_flag}").
    std::string format(std::string_view fmt) const;
    // The process named name (as /proc shows its command) that the pane runs, however deep
    // below the pane's shell; 0 while there is none.
    int pid_of(std::string_view name) const;

private:
    std::string tmux(std::vector<std::string> args, bool check = true) const;

    std::string socket_;
    std::string dir_;  // temporary directory for the exit status
    std::string status_file_;
};

}  // namespace vn_e2e
