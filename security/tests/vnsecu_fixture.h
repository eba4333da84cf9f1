// A VNSECU run on a headless console over a temporary drive tree. The screen can be read as it
// was at the last key wait, before whatever the program does on its way out.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos_file.h"
#include "console/keys.h"
#include "console/session.h"
#include "console/testing/headless_session.h"
#include "platform/screen/display.h"
#include "platform/screen/headless.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/program.h"
#include "security/file/security_file.h"

namespace security::testing {

namespace k = console::key;

class snapshot_display : public platform::headless_display {
public:
    std::optional<std::uint16_t> wait_key(const platform::video& screen, int timeout_ms) override {
        last_wait = screen;
        return headless_display::wait_key(screen, timeout_ms);
    }
    platform::video last_wait;
};

class vnsecu_machine {
public:
    vnsecu_machine(platform::dos_config config, std::uint8_t mode) {
        auto display = std::make_unique<snapshot_display>();
        display_ = display.get();
        s_ = std::make_unique<console::session>(
            std::move(display), std::make_unique<platform::dos_services>(std::move(config)), mode,
            console::console_config{});
    }

    void press(std::uint16_t key) { display_->push_key(key); }
    void type(std::string_view text) {
        for (char c : text) press(console::testing::key_for_char(c));
    }
    // Reads the screen as it stood at the last key wait (true) or as it is now.
    void inspect_last_wait(bool on) { last_wait_ = on; }

    std::string row(int r) const {
        std::string out(platform::screen_cols, ' ');
        for (int c = 0; c < platform::screen_cols; ++c) out[c] = static_cast<char>(screen().at(r, c).ch);
        return out;
    }
    std::string row_trimmed(int r) const {
        std::string out = row(r);
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    std::uint8_t attr(int r, int c) const { return screen().at(r, c).attr; }
    std::uint8_t ch(int r, int c) const { return screen().at(r, c).ch; }
    int cursor_row() const { return screen().cursor_row(); }
    int cursor_col() const { return screen().cursor_col(); }
    int beeps() const { return display_->beeps(); }
    std::size_t keys_left() const { return display_->keys_left(); }
    console::console& con() { return s_->con; }
    console::dos_files& files() { return s_->files; }
    platform::dos_services& dos() { return *s_->dos; }
    console::session& session() { return *s_; }
    console::session& machine() { return *s_; }

private:
    const platform::video& screen() const { return last_wait_ ? display_->last_wait : s_->screen; }

    std::unique_ptr<console::session> s_;
    snapshot_display* display_ = nullptr;
    bool last_wait_ = false;
};

class vnsecu_run : public ::testing::Test {
protected:
    vnsecu_run() { restart(); }

    vnsecu_machine& s() { return *machine_; }
    void press(std::initializer_list<std::uint16_t> keys) {
        for (auto key : keys) s().press(key);
    }
    void type(std::string_view text) { s().type(text); }
    void enter(std::string_view text) {
        type(text);
        press({k::enter});
    }
    void open_as(std::string_view path, std::string_view password) {
        enter(path);
        enter(password);
    }

    // Runs to the end; the exit status. The screen is then read as the program left it.
    int run() {
        s().inspect_last_wait(false);
        return run_vnsecu(s().session());
    }
    // Runs until the queued keys are used up; the screen is then read as it stood at that wait.
    void run_until_keys_end() {
        EXPECT_THROW(run_vnsecu(s().session()), platform::input_closed);
        s().inspect_last_wait(true);
    }
    // A new machine on the same tree, as a second start of the program.
    void restart(std::uint8_t mode = 3) { machine_ = std::make_unique<vnsecu_machine>(tree_.config(), mode); }

    // The decoded bytes of a file on drive C.
    std::string decoded(std::string_view name) const {
        std::string bytes = tree_.read_file(std::string("drive_C/") + std::string(name));
        for (auto& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) + console::code_offset);
        return bytes;
    }
    // Writes a file on drive C whose decoded content is bytes.
    void write_coded(std::string_view name, std::string bytes) {
        for (auto& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
        tree_.write_file(std::string("drive_C/") + std::string(name), bytes);
    }

    platform::testing::temp_tree tree_;
    std::unique_ptr<vnsecu_machine> machine_;
};

inline std::string nuls(std::size_t n) { return std::string(n, '\0'); }

}  // namespace security::testing
