#include "platform/screen/key_decode.h"

#include <array>
#include <charconv>
#include <cstring>

#include "platform/screen/cp437.h"

namespace platform {

namespace {

constexpr std::uint8_t esc = 0x1B;

constexpr std::uint16_t word(int scan, int ascii) {
    return static_cast<std::uint16_t>(scan << 8 | ascii);
}

// Scan code of each key of the US main block, unshifted then shifted character.
struct key_cap {
    std::uint8_t scan;
    char plain, shifted;
};
constexpr key_cap us_keys[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'},  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
};

constexpr auto ascii_words = [] {
    std::array<std::uint16_t, 128> w{};
    for (const auto& k : us_keys) {
        w[static_cast<std::uint8_t>(k.plain)] = word(k.scan, k.plain);
        w[static_cast<std::uint8_t>(k.shifted)] = word(k.scan, k.shifted);
    }
    // Ctrl with a letter gives the letter's scan code and its control byte.
    for (int c = 1; c <= 26; ++c) w[c] = word(w['a' + c - 1] >> 8, c);
    w[0x00] = word(0x03, 0x00);  // Ctrl-@ (Ctrl-2)
    w[0x1C] = word(0x2B, 0x1C);  // Ctrl-backslash
    w[0x1D] = word(0x1B, 0x1D);  // Ctrl-]
    w[0x1E] = word(0x07, 0x1E);  // Ctrl-^ (Ctrl-6)
    w[0x1F] = word(0x0C, 0x1F);  // Ctrl-_ (Ctrl-minus)
    // Terminals send these for their own keys; the user meant the PC key.
    w[0x08] = word(0x0E, 0x08);  // Backspace as ^H
    w[0x7F] = word(0x0E, 0x08);  // Backspace as DEL
    w[0x09] = word(0x0F, 0x09);
    w[0x0A] = word(0x1C, 0x0D);
    w[0x0D] = word(0x1C, 0x0D);
    w[0x1B] = word(0x01, 0x1B);
    return w;
}();

constexpr std::uint16_t f_key(int n) { return word(0x3A + n, 0); }  // F1..F10
constexpr std::uint16_t home = 0x4700, up = 0x4800, pgup = 0x4900, left = 0x4B00,
                        right = 0x4D00, end = 0x4F00, down = 0x5000, pgdn = 0x5100,
                        ins = 0x5200, del = 0x5300, shift_tab = 0x0F00;

// The modifier of an xterm-style sequence (ESC [ 1 ; m X): m - 1 has Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
struct modifiers {
    bool shift = false, alt = false, ctrl = false;
};

modifiers modifiers_of(int m) {
    int bits = m - 1;
    return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// What the BIOS gives for a key held with modifiers: Alt wins over Ctrl, Ctrl over Shift.
// Function keys have a word of their own for each; of the cursor keys Ctrl has words, Shift
// leaves them as they are, and Alt gives none the programs' service returns.
std::uint16_t with_modifiers(std::uint16_t k, modifiers m) {
    int scan = k >> 8;
    if (scan >= 0x3B && scan <= 0x44) {
        int n = scan - 0x3B;
        if (m.alt) return word(0x68 + n, 0);
        if (m.ctrl) return word(0x5E + n, 0);
        if (m.shift) return word(0x54 + n, 0);
        return k;
    }
    if (m.alt) return 0;
    if (!m.ctrl) return k;
    switch (k) {
        case left: return 0x7300;
        case right: return 0x7400;
        case end: return 0x7500;
        case pgdn: return 0x7600;
        case home: return 0x7700;
        case pgup: return 0x8400;
        case up: return 0x8D00;
        case down: return 0x9100;
        case ins: return 0x9200;
        case del: return 0x9300;
        default: return 0;
    }
}

// ESC [ n ~ (xterm, VT220, rxvt).
std::uint16_t tilde_key(int n) {
    switch (n) {
        case 1: case 7: return home;
        case 2: return ins;
        case 3: return del;
        case 4: case 8: return end;
        case 5: return pgup;
        case 6: return pgdn;
        case 11: case 12: case 13: case 14: case 15: return f_key(n - 10);
        case 17: case 18: case 19: case 20: case 21: return f_key(n - 11);
        // The Linux console sends Shift-F1 to Shift-F8 as its F13 to F20.
        case 25: case 26: return word(0x54 + n - 25, 0);
        case 28: case 29: return word(0x56 + n - 28, 0);
        case 31: case 32: case 33: case 34: return word(0x58 + n - 31, 0);
        default: return 0;  // F11, F12 and the rest: not keys the BIOS service returns
    }
}

// ESC [ x and ESC O x.
std::uint16_t letter_key(char c) {
    switch (c) {
        case 'A': return up;
        case 'B': return down;
        case 'C': return right;
        case 'D': return left;
        case 'H': return home;
        case 'F': return end;
        case 'P': case 'Q': case 'R': case 'S': return f_key(c - 'P' + 1);
        default: return 0;
    }
}

// rxvt's cursor keys with Ctrl (ESC O a..d) and Shift (ESC [ a..d).
std::uint16_t rxvt_arrow(char c, modifiers m) {
    if (c < 'a' || c > 'd') return 0;
    return with_modifiers(letter_key(static_cast<char>(c - 'a' + 'A')), m);
}

// "n" or "n;m" with decimal numbers; m is 1 when absent.
bool parse_params(std::string_view params, int& n, int& m) {
    auto semi = params.find(';');
    std::string_view first = params.substr(0, semi);
    n = 1;
    m = 1;
    if (!first.empty()) {
        auto [p, ec] = std::from_chars(first.data(), first.data() + first.size(), n);
        if (ec != std::errc{} || p != first.data() + first.size()) return false;
    }
    if (semi == std::string_view::npos) return true;
    std::string_view second = params.substr(semi + 1);
    auto [p, ec] = std::from_chars(second.data(), second.data() + second.size(), m);
    return ec == std::errc{} && p == second.data() + second.size() && !second.empty() && m >= 1 && m <= 16;
}

// One step of decoding at the front of the buffer.
struct step {
    enum { key, skip, more } kind;
    std::size_t length = 0;  // bytes used (key, skip)
    std::uint16_t key_word = 0;
};

constexpr std::size_t max_sequence = 32;

step csi(std::string_view s) {
    // Linux console F1-F5: ESC [ [ A..E.
    if (s.size() >= 3 && s[2] == '[') {
        if (s.size() < 4) return {step::more};
        std::uint16_t k = s[3] >= 'A' && s[3] <= 'E' ? f_key(s[3] - 'A' + 1) : 0;
        return k ? step{step::key, 4, k} : step{step::skip, 4};
    }
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;  // parameters
    std::size_t params_end = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;  // intermediates
    if (i == s.size()) return i >= max_sequence ? step{step::skip, i} : step{step::more};
    char final = s[i];
    if (final < 0x40 || final > 0x7E) return {step::skip, i};  // broken off: drop what came
    std::string_view params = s.substr(2, params_end - 2);
    std::size_t length = i + 1;
    if (params_end != i) return {step::skip, length};
    std::uint16_t k = 0;
    int n = 0, m = 1;
    if (!parse_params(params, n, m)) return {step::skip, length};
    if (final == '~') {
        k = with_modifiers(tilde_key(n), modifiers_of(m));
    } else if (params.empty()) {
        k = final == 'Z' ? shift_tab : final >= 'a' && final <= 'd' ? rxvt_arrow(final, {true, false, false})
                                                                   : letter_key(final);
    } else if (n == 1) {
        k = with_modifiers(letter_key(final), modifiers_of(m));
    }
    // Other keys and the reports a terminal sends are dropped.
    return k ? step{step::key, length, k} : step{step::skip, length};
}

step escape(std::string_view s, bool final) {
    if (s.size() < 2) return final ? step{step::key, 1, ascii_words[esc]} : step{step::more};
    char c = s[1];
    if (c == esc) return {step::key, 2, ascii_words[esc]};  // Esc Esc: Esc now
    if (c >= '1' && c <= '9') return {step::key, 2, f_key(c - '0')};
    if (c == '0') return {step::key, 2, f_key(10)};
    if (c == '[' || c == 'O') {
        step st{step::more};
        if (s.size() >= 3) {
            if (c == '[') {
                st = csi(s);
            } else {
                std::uint16_t k = s[2] >= 'a' && s[2] <= 'd' ? rxvt_arrow(s[2], {false, false, true}) : letter_key(s[2]);
                st = k ? step{step::key, 3, k} : step{step::skip, 3};
            }
        }
        // Cut short: the Esc key, then the rest as typed.
        if (st.kind == step::more && final) return {step::key, 1, ascii_words[esc]};
        return st;
    }
    // Alt with a letter, sent as Esc and the letter: the letter's scan code, ASCII 0.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        char lower = static_cast<char>(c | 0x20);
        return {step::key, 2, static_cast<std::uint16_t>(ascii_words[lower] & 0xFF00)};
    }
    return {step::key, 1, ascii_words[esc]};
}

bool continuation(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

step utf8(std::string_view s, bool final) {
    auto lead = static_cast<std::uint8_t>(s[0]);
    std::size_t n;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, cp = lead & 0x07;
    } else {
        return {step::skip, 1};
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (i == s.size()) return final ? step{step::skip, i} : step{step::more};
        if (!continuation(s[i])) return {step::skip, i};
        cp = cp << 6 | (static_cast<std::uint8_t>(s[i]) & 0x3F);
    }
    bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    bool invalid = overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
    auto byte = invalid ? std::nullopt : unicode_to_cp437(cp);
    // Typed like Alt and the keypad on the PC: the byte alone, scan code 0.
    return byte ? step{step::key, n, *byte} : step{step::skip, n};
}

step decode_front(std::string_view s, bool final) {
    auto b = static_cast<std::uint8_t>(s[0]);
    if (b == esc) return escape(s, final);
    if (b < 0x80) return {step::key, 1, ascii_words[b]};
    return utf8(s, final);
}

}  // namespace

std::uint16_t key_word_for_ascii(std::uint8_t ch) { return ch < 0x80 ? ascii_words[ch] : 0; }

int escape_delay_ms(const char* escdelay) {
    if (escdelay == nullptr) return default_escape_delay_ms;
    const char* last = escdelay + std::strlen(escdelay);
    int ms = 0;
    auto [p, ec] = std::from_chars(escdelay, last, ms);
    if (ec != std::errc{} || p != last || p == escdelay || ms < 0 || ms > 10000)
        return default_escape_delay_ms;
    return ms;
}

void key_decoder::feed(std::string_view bytes) {
    pending_.append(bytes);
    decode(false);
}

void key_decoder::expire() { decode(true); }

void key_decoder::decode(bool final) {
    std::size_t pos = 0;
    while (pos < pending_.size()) {
        step st = decode_front(std::string_view(pending_).substr(pos), final);
        if (st.kind == step::more) break;
        if (st.kind == step::key) keys_.push_back(st.key_word);
        pos += st.length;
    }
    pending_.erase(0, pos);
}

std::optional<std::uint16_t> key_decoder::next() {
    if (keys_.empty()) return std::nullopt;
    std::uint16_t k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace platform
