// VNSPOOL's screens on a headless console against the stand-in VELNA. Keys are given as a
// person types them: each one reaches the program when it waits, so a flush of type-ahead
// finds nothing unless a test says the keys were typed ahead.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/session.h"
#include "console/testing/headless_session.h"
#include "platform/dos/testing/temp_tree.h"
#include "platform/screen/display.h"
#include "platform/screen/headless.h"
#include "spool/program.h"
#include "spool/tests/fake_velna.h"
#include "spool/tests/spool_clocks.h"

namespace spool::testing {

namespace k = console::key;
using console::testing::key_for_char;

class typing_display : public platform::headless_display {
  public:
    std::optional<std::uint16_t> wait_key(const platform::video& screen, int timeout_ms) override {
        waits.push_back(screen);
        return headless_display::wait_key(screen, timeout_ms);
    }
    bool key_ready(const platform::video& screen) override {
        return typed_ahead && headless_display::key_ready(screen);
    }
    std::vector<platform::video> waits;  // the screen at every key wait
    bool typed_ahead = false;
};

class spool_screens : public ::testing::Test {
  protected:
    explicit spool_screens(spool_clock at = spool_clocks[0]) : at_(at), clock_{"", now()} {
        velna.mount_lpt1_at_server1();
        restart();
    }
    platform::dos_clock::host_now now() const {
        return [at = at_.at] { return std::chrono::system_clock::from_time_t(at); };
    }
    // The frame's date: Jan 5, 1989.
    std::string frame_date() const { return "Jan 5, " + std::to_string(at_.year); }

    void restart(std::uint8_t mode = 3) {
        auto display = std::make_unique<typing_display>();
        display_ = display.get();
        auto config = tree_.config();
        machine_ = std::make_unique<console::session>(
            std::move(display), std::make_unique<platform::dos_services>(config, now()), mode,
            console::console_config{});
        s_ = std::make_unique<vnspool>(velna, clock_);
    }

    void press(std::initializer_list<std::uint16_t> keys) {
        for (auto key : keys) display_->push_key(key);
    }
    void type(std::string_view text) {
        for (char c : text) display_->push_key(console::testing::key_for_char(c));
    }

    // Runs to the end; the exit status. The screen is then read as the program left it.
    int run() {
        last_wait_ = false;
        const char* argv[] = {"vnspool"};
        EXPECT_FALSE(start_vnspool(*s_, 1, argv).has_value());
        return run_screens(*s_, machine_->con);
    }
    // Runs until the keys are used up; the screen is then read as it stood at that wait.
    void run_until_keys_end() {
        const char* argv[] = {"vnspool"};
        EXPECT_FALSE(start_vnspool(*s_, 1, argv).has_value());
        EXPECT_THROW(run_screens(*s_, machine_->con), platform::input_closed);
        last_wait_ = true;
    }

    const platform::video& screen() const {
        return last_wait_ ? display_->waits.back() : machine_->screen;
    }
    std::string row(int r) const {
        std::string out(platform::screen_cols, ' ');
        for (int c = 0; c < platform::screen_cols; ++c)
            out[c] = static_cast<char>(screen().at(r, c).ch);
        return out;
    }
    std::string row_trimmed(int r) const {
        std::string out = row(r);
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    // The row with its leading blanks removed too.
    std::string text_of(int r) const {
        std::string out = row_trimmed(r);
        out.erase(0, out.find_first_not_of(' ') == std::string::npos ? out.size()
                                                                     : out.find_first_not_of(' '));
        return out;
    }
    std::uint8_t attr(int r, int c) const { return screen().at(r, c).attr; }
    std::uint8_t ch(int r, int c) const { return screen().at(r, c).ch; }
    int cursor_row() const { return screen().cursor_row(); }
    int cursor_col() const { return screen().cursor_col(); }
    bool cursor_visible() const { return screen().cursor_visible(); }
    int beeps() const { return display_->beeps(); }
    typing_display& display() { return *display_; }
    vnspool& program() { return *s_; }

    // The 8Eh blocks sent, without the list fetches.
    std::vector<std::vector<std::uint8_t>> requests() const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& b : velna.sent)
            if (b[0] != 8 && b[0] != 5) out.push_back(b);
        return out;
    }

    static std::string centred(std::string_view text) {
        return std::string(40 - text.size() / 2, ' ') + std::string(text);
    }

    const spool_clock at_;
    fake_velna velna;
    platform::testing::temp_tree tree_;
    platform::dos_clock clock_;
    std::unique_ptr<console::session> machine_;
    typing_display* display_ = nullptr;
    std::unique_ptr<vnspool> s_;
    bool last_wait_ = false;
};

// The same screens at each of spool_clocks.
class spool_screens_at : public ::testing::WithParamInterface<spool_clock>, public spool_screens {
  protected:
    spool_screens_at() : spool_screens(GetParam()) {}
};

}  // namespace spool::testing
