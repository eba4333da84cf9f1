// A program's machine for tests: keys in, screen cells out, DOS services on a temporary tree.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "console/session.h"
#include "platform/screen/headless.h"

namespace console::testing {

class headless_session {
public:
    // mode 3 colour, 7 monochrome. now: the host clock the DOS clock is read from.
    explicit headless_session(platform::dos_config dos_config, std::uint8_t mode = 3,
                              console_config config = {}, platform::dos_clock::host_now now = {});

    void press(std::uint16_t key) { headless().push_key(key); }
    void press(std::initializer_list<std::uint16_t> keys);
    // Each character as the key word a US keyboard gives for it.
    void type(std::string_view text);

    // Row r as 80 code page 437 bytes, and with trailing blanks removed.
    std::string row(int r) const;
    std::string row_trimmed(int r) const;
    std::string screen_text() const;  // 25 trimmed rows joined by '\n'
    std::uint8_t attr(int r, int c) const { return s_->screen.at(r, c).attr; }
    std::uint8_t ch(int r, int c) const { return s_->screen.at(r, c).ch; }
    int beeps() const;
    std::size_t keys_left() const;

    console& con() { return s_->con; }
    dos_files& files() { return s_->files; }
    platform::dos_services& dos() { return *s_->dos; }
    session& machine() { return *s_; }

private:
    platform::headless_display& headless() const {
        return static_cast<platform::headless_display&>(*s_->display);
    }
    std::unique_ptr<session> s_;
};

// The BIOS key word for a typed ASCII character.
std::uint16_t key_for_char(char c);

}  // namespace console::testing
