// Terminal input bytes to BIOS keyboard words (scan code high, ASCII low), as a US keyboard on
// the PC gives them. Pure: the caller reads the bytes and keeps the time.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The word for an ASCII character or control byte: typed characters with their US scan codes,
// CR and LF as Enter, BS and DEL as Backspace, Ctrl-letters with their letter's scan code.
// 0 for bytes from 80h up.
std::uint16_t key_word_for_ascii(std::uint8_t ch);

// How long a lone Esc waits for the rest of a sequence: ESCDELAY's value in ms when it is a
// plain number, else 25.
inline constexpr int default_escape_delay_ms = 25;
int escape_delay_ms(const char* escdelay);

class key_decoder {
public:
    // Decodes what it can at once; the start of a sequence that may go on stays buffered.
    void feed(std::string_view bytes);
    std::optional<std::uint16_t> next();
    bool has_key() const { return !keys_.empty(); }
    // True while bytes wait for the rest of a sequence. The caller waits up to the escape delay
    // for more input, then calls expire().
    bool partial() const { return !pending_.empty(); }
    // No more bytes came: take the buffer as it stands. A lone Esc is the Esc key.
    void expire();

private:
    void decode(bool final);

    std::string pending_;
    std::deque<std::uint16_t> keys_;
};

}  // namespace platform
