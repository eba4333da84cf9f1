#include "console/testing/headless_session.h"
#include "platform/screen/key_decode.h"

namespace console::testing {

std::uint16_t key_for_char(char c) {
    auto ch = static_cast<std::uint8_t>(c);
    std::uint16_t word = platform::key_word_for_ascii(ch);
    return word != 0 ? word : ch;  // bytes past ASCII come as a typed code page 437 character
}

}  // namespace console::testing
