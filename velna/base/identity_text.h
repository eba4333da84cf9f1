// A node's public identity as people read it out and peers pin it: the first 160 bits of the
// SHA-256 digest of the node's public key (its SubjectPublicKeyInfo), in base32 (A-Z, 2-7),
// 32 characters with a Luhn mod 32 check character after every 8, shown as six groups of six
// joined by dashes. A mistyped character or two swapped neighbours fail the check.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velna {

using identity_digest = std::array<std::uint8_t, 20>;

identity_digest digest_of_key(std::span<const std::uint8_t> public_key_info);

// "ABCDEF-GHIJKL-MNOPQR-STUVWX-YZ2345-67ABCD"
std::string identity_text(const identity_digest& d);

// Case and dashes or blanks between characters do not matter. On a refusal, error says what is
// wrong with the text.
bool parse_identity(std::string_view text, identity_digest& out, std::string& error);

// Constant time, so a peer learns nothing from how long a refusal took.
bool same_identity(const identity_digest& a, const identity_digest& b);

}  // namespace velna
