// The signals a terminal program must answer. Resize and hang-up become events that wake the
// key loop through a self-pipe; SIGINT and SIGTERM restore the terminal and then take their
// default action. One terminal at a time per process.
#pragma once
#include <string>

namespace platform {

struct terminal_events {
    bool resized = false;
    bool hung_up = false;
};

class terminal_signals {
public:
    // tty_fd: the terminal to put back into its present mode. Open this before curses, so that
    // curses leaves these signals to us. Also restores on exit().
    explicit terminal_signals(int tty_fd);
    ~terminal_signals();
    terminal_signals(const terminal_signals&) = delete;
    terminal_signals& operator=(const terminal_signals&) = delete;

    // The bytes that undo the screen's state (attributes, cursor, alternate screen), written
    // before the mode is put back.
    void set_restore_bytes(const std::string& bytes);
    // Readable when an event is waiting.
    int wake_fd() const { return wake_read_; }
    // Takes the events that came since the last call. Hang-up stays set once seen.
    terminal_events take_events();
    // The terminal has been put back by its owner: nothing left to restore.
    void disarm();

private:
    int wake_read_ = -1;
    bool hung_up_ = false;
};

}  // namespace platform
