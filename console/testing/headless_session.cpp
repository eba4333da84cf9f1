#include "console/testing/headless_session.h"

#include <cctype>
#include <cstring>

namespace console::testing {

headless_session::headless_session(platform::dos_config dos_config, std::uint8_t mode,
                                   console_config config, platform::dos_clock::host_now now)
    : s_(std::make_unique<session>(std::make_unique<platform::headless_display>(),
                                   std::make_unique<platform::dos_services>(std::move(dos_config),
                                                                            std::move(now)),
                                   mode, config)) {}

void headless_session::press(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) press(k);
}

void headless_session::type(std::string_view text) {
    for (char c : text) press(key_for_char(c));
}

std::string headless_session::row(int r) const {
    std::string out(platform::screen_cols, ' ');
    for (int c = 0; c < platform::screen_cols; ++c) out[c] = static_cast<char>(s_->screen.at(r, c).ch);
    return out;
}

std::string headless_session::row_trimmed(int r) const {
    std::string out = row(r);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string headless_session::screen_text() const {
    std::string out;
    for (int r = 0; r < platform::screen_rows; ++r) {
        if (r) out += '\n';
        out += row_trimmed(r);
    }
    return out;
}

int headless_session::beeps() const { return headless().beeps(); }
std::size_t headless_session::keys_left() const { return headless().keys_left(); }

}  // namespace console::testing
