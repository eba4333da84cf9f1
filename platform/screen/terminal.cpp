#include "platform/screen/terminal.h"
#include "platform/error_text.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

// Last: curses and terminfo define macros with common names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace platform {

namespace {

// ncursesw writes the glyphs in the locale's encoding. Outside UTF-8 the terminal may not show
// them, so frames come from its line-drawing set and the rest as ASCII.
bool locale_is_utf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::string term_name(const char* term_type) {
    if (term_type == nullptr) term_type = std::getenv("TERM");
    return term_type != nullptr && *term_type != '\0' ? term_type : "";
}

std::string capability(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

std::FILE* open_dup(int fd, const char* mode) {
    int copy = dup(fd);
    if (copy < 0) return nullptr;
    std::FILE* f = fdopen(copy, mode);
    if (f == nullptr) close(copy);
    return f;
}

}  // namespace

terminal_display::terminal_display(int in_fd, int out_fd, const char* term_type)
    : in_fd_(in_fd), out_fd_(out_fd), escape_delay_ms_(escape_delay_ms(std::getenv("ESCDELAY"))) {
    if (!isatty(in_fd) || !isatty(out_fd)) throw std::runtime_error("standard input and output must be a terminal");
    utf8_ = locale_is_utf8();
    signals_ = std::make_unique<terminal_signals>(out_fd);
    in_file_ = open_dup(in_fd, "r");
    out_file_ = open_dup(out_fd, "w");
    if (in_file_ != nullptr && out_file_ != nullptr)
        screen_ = newterm(term_type, out_file_, in_file_);
    if (screen_ == nullptr) {
        if (in_file_ != nullptr) std::fclose(in_file_);
        if (out_file_ != nullptr) std::fclose(out_file_);
        std::string term = term_name(term_type);
        throw std::runtime_error(term.empty() ? "cannot set up the terminal: TERM is unset"
                                              : "cannot set up the terminal: TERM=" + term + " is not in the terminfo database");
    }
    // The screens are drawn cell by cell at their places; a terminal that cannot move its
    // cursor would show them as one scrolling stream.
    if (capability("cup").empty()) {
        endwin();
        delscreen(screen_);
        std::fclose(out_file_);
        std::fclose(in_file_);
        throw std::runtime_error("this terminal (TERM=" + term_name(term_type) +
                                 ") cannot place the cursor, and the program draws an 80 x 25 screen; "
                                 "run it in a terminal that can, such as xterm, a Linux console or tmux");
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);  // the decoder reads the bytes itself
    intrflush(stdscr, FALSE);
    typeahead(-1);          // curses must not read input to cut an update short
    signals_->set_restore_bytes(capability("sgr0") + capability("op") + capability("cnorm") +
                                capability("rmcup"));
    init_colours();
    take_size();
}

terminal_display::~terminal_display() {
    endwin();
    signals_->disarm();
    delscreen(screen_);
    std::fclose(out_file_);
    std::fclose(in_file_);
}

// Colours are started only when used: with NO_COLOR the terminal keeps its own colours.
void terminal_display::init_colours() {
    const char* no_color = std::getenv("NO_COLOR");
    scheme_ = choose_colour_scheme(has_colors(), tigetnum("colors"), tigetnum("pairs"), no_color);
    if (scheme_ == colour_scheme::mono || start_color() != OK) {
        scheme_ = colour_scheme::mono;
        return;
    }
    scheme_ = choose_colour_scheme(true, COLORS, COLOR_PAIRS, no_color);
    terminal_pairs_ = COLOR_PAIRS;
    int first = pair_first(scheme_, terminal_pairs_);
    for (int p = std::max(first, 1); p < first + pair_count(scheme_); ++p) {
        auto c = colours_of_pair(scheme_, terminal_pairs_, p);
        init_pair(static_cast<short>(p), static_cast<short>(c.fg), static_cast<short>(c.bg));
    }
}

void terminal_display::beep() { ::beep(); }

void terminal_display::take_size() {
    struct winsize ws {};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        if (ws.ws_row != LINES || ws.ws_col != COLS) resize_term(ws.ws_row, ws.ws_col);
    }
    rows_ = LINES;
    cols_ = COLS;
    too_small_ = rows_ < screen_rows || cols_ < screen_cols;
    // Whatever the terminal shows now is unknown: clear it and draw everything again.
    shown_.reset();
    notice_shown_ = false;
    cursor_state_ = -1;
    clearok(curscr, TRUE);
}

void terminal_display::handle_events() {
    terminal_events ev = signals_->take_events();
    if (ev.hung_up) throw input_closed("the terminal hung up");
    if (ev.resized) take_size();
}

bool terminal_display::read_input(int wait_ms) {
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {signals_->wake_fd(), POLLIN, 0}};
    int n = poll(fds, 2, wait_ms);
    if (n < 0) {
        if (errno == EINTR) return true;  // a signal: look at the events
        throw input_closed(std::string("waiting for the terminal: ") + platform::error_text(errno));
    }
    if (n == 0) return false;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
        char buf[256];
        ssize_t got = read(in_fd_, buf, sizeof buf);
        if (got == 0) throw input_closed("the terminal closed its input");
        if (got < 0 && errno != EINTR && errno != EAGAIN)
            throw input_closed(std::string("reading the terminal: ") + platform::error_text(errno));
        if (got > 0) {
            keys_.feed(std::string_view(buf, static_cast<std::size_t>(got)));
            if (keys_.partial()) partial_since_ = clock::now();
        }
    }
    return true;
}

void terminal_display::expire_escape_if_due() {
    if (keys_.partial() &&
        clock::now() - partial_since_ >= std::chrono::milliseconds(escape_delay_ms_))
        keys_.expire();
}

std::optional<std::uint16_t> terminal_display::take_key() {
    while (auto k = keys_.next()) {
        if (!too_small_) return k;
        if (*k == 0x3E00 || *k == 0x2E03)  // F4, Ctrl-C
            throw input_closed("ended at the terminal size notice");
    }
    return std::nullopt;
}

std::optional<std::uint16_t> terminal_display::wait_key(const video& screen, int timeout_ms) {
    auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        handle_events();
        show(screen);
        expire_escape_if_due();
        if (auto k = take_key()) return k;

        auto now = clock::now();
        if (timeout_ms >= 0 && now >= deadline && !keys_.partial()) return std::nullopt;
        // Sleep until the timeout, or until a lone Esc has waited long enough.
        auto until = timeout_ms < 0 ? clock::time_point::max() : deadline;
        if (keys_.partial())
            until = std::min(until, partial_since_ + std::chrono::milliseconds(escape_delay_ms_));
        int wait_ms = -1;
        if (until != clock::time_point::max()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            wait_ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
        }
        read_input(wait_ms);
    }
}

bool terminal_display::key_ready(const video& screen) {
    handle_events();
    show(screen);
    while (read_input(0)) handle_events();
    expire_escape_if_due();
    if (too_small_) take_key();  // F4 and Ctrl-C still end the program; the rest is dropped
    return keys_.has_key();
}

std::unique_ptr<terminal_display> open_terminal_display() {
    return std::make_unique<terminal_display>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace platform
