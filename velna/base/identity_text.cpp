#include "velna/base/identity_text.h"

#include <sodium.h>

#include <algorithm>

namespace velna {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t data_chars = 32;  // 160 bits
constexpr std::size_t block = 8;        // data characters per check character
constexpr std::size_t text_chars = data_chars + data_chars / block;
constexpr std::size_t group = 6;

int value_of(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    auto at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Luhn mod N over the block, from its right end, as the algorithm is usually given.
char check_of(std::string_view chars) {
    constexpr int n = static_cast<int>(alphabet.size());
    int factor = 2, sum = 0;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        int addend = factor * value_of(*it);
        factor = factor == 2 ? 1 : 2;
        sum += addend / n + addend % n;
    }
    return alphabet[static_cast<std::size_t>((n - sum % n) % n)];
}

std::string base32(const identity_digest& d) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (std::uint8_t byte : d) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    return out;  // 160 bits are exactly 32 characters
}

identity_digest from_base32(std::string_view chars) {
    identity_digest d{};
    unsigned buffer = 0;
    int bits = 0;
    std::size_t at = 0;
    for (char c : chars) {
        buffer = (buffer << 5) | static_cast<unsigned>(value_of(c));
        bits += 5;
        if (bits >= 8) {
            d[at++] = static_cast<std::uint8_t>(buffer >> (bits - 8));
            bits -= 8;
        }
    }
    return d;
}

}  // namespace

identity_digest digest_of_key(std::span<const std::uint8_t> public_key_info) {
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> full{};
    crypto_hash_sha256(full.data(), public_key_info.data(), public_key_info.size());
    identity_digest d{};
    std::copy(full.begin(), full.begin() + d.size(), d.begin());
    return d;
}

std::string identity_text(const identity_digest& d) {
    std::string data = base32(d), checked, out;
    for (std::size_t i = 0; i < data.size(); i += block) {
        std::string_view part = std::string_view(data).substr(i, block);
        checked += part;
        checked += check_of(part);
    }
    for (std::size_t i = 0; i < checked.size(); i += group) {
        if (i) out += '-';
        out += checked.substr(i, group);
    }
    return out;
}

bool parse_identity(std::string_view text, identity_digest& out, std::string& error) {
    std::string chars;
    for (char c : text) {
        if (c == '-' || c == ' ') continue;
        if (value_of(c) < 0)
            return error = std::string("not an identity: '") + c + "' is not one of A-Z and 2-7", false;
        chars += static_cast<char>(alphabet[static_cast<std::size_t>(value_of(c))]);
    }
    if (chars.size() != text_chars)
        return error = "not an identity: " + std::to_string(chars.size()) + " characters where it has " +
                       std::to_string(text_chars) + " (six groups of six)",
               false;
    std::string data;
    for (std::size_t i = 0; i < chars.size(); i += block + 1) {
        std::string_view part = std::string_view(chars).substr(i, block);
        if (chars[i + block] != check_of(part))
            return error = "the check characters do not match: mistyped?", false;
        data += part;
    }
    out = from_base32(data);
    return true;
}

bool same_identity(const identity_digest& a, const identity_digest& b) {
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velna
