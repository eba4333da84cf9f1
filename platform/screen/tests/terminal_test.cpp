/*
 * Runs the terminal display on a pseudo-terminal and checks the bytes it sends, the keys it
 * decodes and the state it leaves behind. A test writes to a video object, then calls key_ready()
 * or wait_key(), which is when the display draws; drain() collects the output on the master side
 * and type() supplies input there. The environment is set before a display is built, because
 * locale and NO_COLOR decide how it draws. One display may be open at a time in a process, so each
 * is closed before the next opens.
 */
#include "platform/screen/terminal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/screen/tests/terminal_pty.h"

namespace platform {
namespace {

using testing::pty_pair;

// One environment variable set for the life of a test.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name) {
        // Copied into a string, because setenv() may invalidate what getenv() returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~scoped_env() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Sets the cursor before each character, so it does not count on the write to advance it. There is
// no wrapping here, so the text must fit the row.
void put_text(video& v, int row, int col, std::string_view text, std::uint8_t attr) {
    for (char c : text) {
        v.set_cursor(row, col++);
        v.write_char_attr(static_cast<std::uint8_t>(c), attr, 1);
    }
}

class TerminalOnPty : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse after the test body, so the
    // environment is in place before a display opens and outlasts it.
    scoped_env locale_{"LC_ALL", "C.UTF-8"};
    scoped_env no_color_{"NO_COLOR", nullptr};
    scoped_env escdelay_{"ESCDELAY", nullptr};
    pty_pair pty_{25, 80};
    video screen_{3};
};

TEST_F(TerminalOnPty, SendsOnlyWhatChangedAndOnlyWhenWaiting) {
    terminal_display term(pty_.slave(), pty_.slave(), "xterm-256color");
    pty_.drain();  // set-up

    put_text(screen_, 0, 0, "VELNA", 0x1E);
    screen_.set_cursor(24, 79);
    screen_.write_char_attr('X', 0x70, 1);
    EXPECT_EQ(pty_.drain(), "") << "writes alone send nothing";

    EXPECT_FALSE(term.key_ready(screen_));
    std::string first = pty_.drain();
    EXPECT_NE(first.find("VELNA"), std::string::npos);
    EXPECT_NE(first.find("X"), std::string::npos);
    // 0x1E is foreground 14 on background 1, which is curses 11 on 4: 93 is the bright form of
    // colour 3, and 44 is background 4.
    EXPECT_NE(first.find("\x1b[93m"), std::string::npos) << "bright yellow";
    EXPECT_NE(first.find("\x1b[44m"), std::string::npos) << "on blue";

    EXPECT_FALSE(term.key_ready(screen_));
    EXPECT_EQ(pty_.drain(), "") << "nothing changed";

    screen_.set_cursor(12, 40);
    screen_.write_char(0xCD, 1);
    EXPECT_FALSE(term.key_ready(screen_));
    std::string one = pty_.drain();
    EXPECT_NE(one.find("\xe2\x95\x90"), std::string::npos) << "CDh as the double line";
    EXPECT_EQ(one.find("VELNA"), std::string::npos);
    // Leaves room for moving the cursor and one glyph, not for redrawing a row.
    EXPECT_LT(one.size(), 64u) << ::testing::PrintToString(one);
}

TEST_F(TerminalOnPty, DecodesKeysAndTimesOutAsked) {
    terminal_display term(pty_.slave(), pty_.slave(), "xterm-256color");
    pty_.type("\x1bOP\x1b[Z" "a");
    EXPECT_EQ(term.wait_key(screen_, -1), 0x3B00);
    // Asking does not take the key: the next wait still returns it.
    EXPECT_TRUE(term.key_ready(screen_));
    EXPECT_EQ(term.wait_key(screen_, -1), 0x0F00);
    EXPECT_EQ(term.wait_key(screen_, -1), 0x1E61);

    EXPECT_EQ(term.wait_key(screen_, 20), std::nullopt);

    // The wait has no time limit of its own, yet the lone Esc must come out once the decoder's
    // pause ends.
    pty_.type("\x1b");
    EXPECT_EQ(term.wait_key(screen_, -1), 0x011B) << "a lone Esc after the pause";
}

TEST_F(TerminalOnPty, RestoresTheTerminalModeWhenClosed) {
    termios before{}, during{}, after{};
    tcgetattr(pty_.slave(), &before);
    {
        terminal_display term(pty_.slave(), pty_.slave(), "xterm-256color");
        tcgetattr(pty_.slave(), &during);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    }
    tcgetattr(pty_.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// SIGINT and SIGTERM put the terminal back and then end the program as they would have.
TEST_F(TerminalOnPty, SignalsRestoreTheTerminalAndStillEndTheProgram) {
    for (int sig : {SIGTERM, SIGINT}) {
        termios before{}, after{};
        tcgetattr(pty_.slave(), &before);
        // The signal has to end a process, so a child takes it. Both share the pty, which lets the
        // parent read the restored mode and the child's output afterwards.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            terminal_display term(pty_.slave(), pty_.slave(), "xterm-256color");
            screen_.set_cursor_shape(0x2000);  // hidden, so that showing it is the restore's
            term.key_ready(screen_);
            std::raise(sig);
            // Reached only if the signal did not end the child; WIFSIGNALED is then false and the
            // test fails.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        tcgetattr(pty_.slave(), &after);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        std::string out = pty_.drain();
        EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "left the alternate screen";
        EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown";
    }
}

TEST_F(TerminalOnPty, AGoneTerminalEndsTheWait) {
    {
        terminal_display term(pty_.slave(), pty_.slave(), "xterm-256color");
        // The handler sets a flag and wakes the key loop, so the process survives and the wait
        // reports the hang-up.
        std::raise(SIGHUP);
        EXPECT_THROW(term.wait_key(screen_, -1), input_closed);
        EXPECT_THROW(term.wait_key(screen_, -1), input_closed) << "and keeps ending it";
    }
    // A new display starts with the hang-up flag cleared, so here the closed master must end the
    // wait.
    terminal_display term(pty_.slave(), pty_.slave(), "xterm-256color");
    pty_.close_master();
    EXPECT_THROW(term.wait_key(screen_, -1), input_closed);
}

TEST(TerminalSize, TooSmallShowsANoticeUntilResizedAndF4Ends) {
    pty_pair pty(24, 80);
    video screen(3);
    put_text(screen, 3, 0, "MAIN MENU", 0x17);
    terminal_display term(pty.slave(), pty.slave(), "xterm-256color");

    EXPECT_FALSE(term.key_ready(screen));
    std::string notice = pty.drain();
    EXPECT_NE(notice.find("80 x 24"), std::string::npos);
    EXPECT_NE(notice.find("80 x 25"), std::string::npos);
    EXPECT_EQ(notice.find("MAIN MENU"), std::string::npos);
    pty.type("a");
    EXPECT_EQ(term.wait_key(screen, 30), std::nullopt) << "keys at the notice are dropped";

    pty.resize(25, 80);
    // The new size and the signal come before the key, so the wait takes up the size first and F4
    // is then an ordinary key.
    std::raise(SIGWINCH);
    pty.type("\x1bOS");
    EXPECT_EQ(term.wait_key(screen, -1), 0x3E00) << "F4 is a key again";
    EXPECT_NE(pty.drain().find("MAIN MENU"), std::string::npos);

    pty.resize(20, 70);
    std::raise(SIGWINCH);
    pty.type("\x1bOS");
    EXPECT_THROW(term.wait_key(screen, -1), input_closed);
}

TEST(TerminalModes, MonochromeWithoutColoursOrWithNoColor) {
    scoped_env escdelay("NO_COLOR", nullptr);
    pty_pair pty(25, 80);
    // The temporary display closes at the end of the statement, so the next can open.
    EXPECT_EQ(terminal_display(pty.slave(), pty.slave(), "xterm").video_mode(), 3);
    EXPECT_EQ(terminal_display(pty.slave(), pty.slave(), "vt100").video_mode(), 7);
    {
        scoped_env empty("NO_COLOR", "");
        EXPECT_EQ(terminal_display(pty.slave(), pty.slave(), "xterm").video_mode(), 3);
    }
    scoped_env set("NO_COLOR", "1");
    EXPECT_EQ(terminal_display(pty.slave(), pty.slave(), "xterm-256color").video_mode(), 7);
}

// Outside UTF-8 the terminal is sent nothing but ASCII: frames in its line-drawing set (vt100's
// terminfo shifts to it with SO), other glyphs as their nearest letter.
TEST(TerminalLocale, NotUtf8DrawsFramesFromTheLineDrawingSetAndTheRestAsAscii) {
    scoped_env locale("LC_ALL", "C");
    pty_pair pty(25, 80);
    video screen(7);
    terminal_display term(pty.slave(), pty.slave(), "vt100");
    pty.drain();
    screen.set_cursor(3, 0);
    screen.write_char(0xCD, 80);  // a frame line
    // 0x90, 0x82 and 0xE0 become E, e and a, so the text reads CAFE eta; 0xC9 and 0xBB become l
    // and k in the line-drawing set.
    put_text(screen, 5, 10, "CAF\x90 \x82t\xE0 \xC9\xBB", 0x07);
    EXPECT_FALSE(term.key_ready(screen));
    std::string out = pty.drain();
    for (char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << ::testing::PrintToString(out);
    EXPECT_NE(out.find("\x0eqqqqqqqq"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(out.find("CAFE eta "), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(out.find("lk"), std::string::npos) << "double corners as the set's corners";
}

TEST(TerminalRefusal, TerminalsThatCannotPlaceTheCursorOrAreUnknown) {
    pty_pair pty(25, 80);
    const struct {
        const char* term;
        const char* says;
    } cases[] = {
        {"dumb", "this terminal (TERM=dumb) cannot place the cursor"},
        {"no-such-terminal-type", "TERM=no-such-terminal-type is not in the terminfo database"},
    };
    for (const auto& c : cases) {
        // The constructor must throw std::runtime_error. The std::logic_error for a terminal still
        // open is not caught here, so it would fail the test.
        try {
            terminal_display term(pty.slave(), pty.slave(), c.term);
            ADD_FAILURE() << c.term << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace platform
