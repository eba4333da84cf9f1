// The real display: video memory shown on a terminal through ncursesw, keys read as raw bytes
// and decoded into BIOS words. The screen is sent only when the program waits for a key, and
// then only the cells that changed since it was last shown.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/screen/display.h"
#include "platform/screen/key_decode.h"
#include "platform/screen/terminal_colour.h"
#include "platform/screen/terminal_signals.h"
#include "platform/screen/video.h"

struct screen;  // ncurses' SCREEN

namespace platform {

class terminal_display : public display_backend {
public:
    // in_fd, out_fd: the terminal (normally 0 and 1). term_type: TERM's value when null.
    // Throws std::runtime_error when the terminal cannot be set up or cannot address its cursor.
    terminal_display(int in_fd, int out_fd, const char* term_type = nullptr);
    ~terminal_display() override;
    terminal_display(const terminal_display&) = delete;
    terminal_display& operator=(const terminal_display&) = delete;

    // 3 when the terminal shows colours and NO_COLOR is unset or empty, else 7.
    std::uint8_t video_mode() const { return video_mode_for(scheme_); }

    void beep() override;
    std::optional<std::uint16_t> wait_key(const video& screen, int timeout_ms) override;
    bool key_ready(const video& screen) override;

private:
    using clock = std::chrono::steady_clock;

    void handle_events();
    void take_size();
    void show(const video& screen);
    void draw_rows(const video& screen);
    void draw_notice();
    void init_colours();
    // Reads what the terminal has sent within wait_ms (0: only what is there). False on timeout.
    bool read_input(int wait_ms);
    // The next key for the program; at the size notice F4 and Ctrl-C end it, others are dropped.
    std::optional<std::uint16_t> take_key();
    void expire_escape_if_due();

    int in_fd_, out_fd_;
    std::FILE* in_file_ = nullptr;
    std::FILE* out_file_ = nullptr;
    ::screen* screen_ = nullptr;
    std::unique_ptr<terminal_signals> signals_;
    key_decoder keys_;
    int escape_delay_ms_;
    clock::time_point partial_since_{};
    colour_scheme scheme_ = colour_scheme::mono;
    bool utf8_ = true;  // the locale's encoding: glyphs as Unicode, else line drawing and ASCII
    int terminal_pairs_ = 0;

    int rows_ = 0, cols_ = 0;
    bool too_small_ = false;
    bool notice_shown_ = false;
    // What the terminal shows now, to send only the difference; empty after a resize.
    std::optional<std::array<std::array<cell, screen_cols>, screen_rows>> shown_;
    int cursor_state_ = -1;  // curs_set value last sent
};

// The terminal on standard input and output. Throws std::runtime_error when they are not one.
std::unique_ptr<terminal_display> open_terminal_display();

}  // namespace platform
