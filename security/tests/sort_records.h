// Decoded security file images built record by record, for the sort's tests and benchmark.
#pragma once
#include <algorithm>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "security/file/security_file.h"

namespace security::testing {

using image = std::vector<std::uint8_t>;

// The password is copied as given, with NULs behind it, and must fit password_bytes. The section
// offsets start at zero.
inline image header_image(std::string_view password = "SECRET") {
    password_bytes pw{};
    std::copy(password.begin(), password.end(), pw.begin());
    auto h = encode(new_header(pw));
    return {h.begin(), h.end()};
}

// Counts backslashes, with 1 as the least: "C:\A\SUB\X" gives 3 and "A:FILE.DAT" gives 1.
inline std::uint8_t depth_of(std::string_view spec) {
    auto n = static_cast<std::uint8_t>(std::count(spec.begin(), spec.end(), '\\'));
    return n == 0 ? 1 : n;
}

// A trailing backslash makes the record a directory. The spec is copied unchecked and may have at
// most 64 characters.
inline file_record path_record(std::string_view spec, std::uint8_t attribute = 6) {
    file_record r;
    r.kind = !spec.empty() && spec.back() == '\\' ? kind::directory : kind::file;
    r.depth = depth_of(spec);
    std::copy(spec.begin(), spec.end(), r.spec.begin());
    r.attribute = attribute;
    r.owner.fill(' ');
    return r;
}

inline password_record user_record(std::string_view name, std::string_view password = "PW") {
    password_record r;
    r.kind = kind::password;
    // Names and passwords are padded with blanks, not NULs as specs are, so a reader finds the end
    // of a short name at its first blank.
    r.user_name.fill(' ');
    r.user_password.fill(' ');
    r.node_id.fill(' ');
    std::copy(name.begin(), name.end(), r.user_name.begin());
    std::copy(password.begin(), password.end(), r.user_password.begin());
    r.node_id[0] = '*';
    return r;
}

template <typename Record>
void add(image& img, const Record& r, bool deleted = false) {
    auto b = encode(r);
    // Marks the encoded kind byte and leaves the rest alone, so a deleted record keeps its length
    // and key.
    if (deleted) b[0] = static_cast<std::uint8_t>(b[0] | kind::deleted);
    img.insert(img.end(), b.begin(), b.end());
}

// A file as years of use leave it: every kind, deleted records, duplicate keys, text behind the
// NUL of a spec, and now and then a kind byte no program writes.
inline image random_image(std::mt19937& rng, int records, bool odd_kinds = true) {
    static constexpr std::string_view specs[] = {
        "C:\\A\\",   "C:\\A\\B.TXT", "C:\\A\\A.TXT", "C:\\A\\SUB\\X", "D:\\",
        "C:\\Z.DAT", "A:FILE.DAT",   "C:\\A\\SUB\\", "C:\\B\\C\\D\\E"};
    static constexpr std::string_view names[] = {"BOB", "ALICE", "ZED", "BO", "B"};
    // Every draw comes from the one generator, so adding, dropping or reordering a draw changes
    // all that a seed produces from there on.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    image img = header_image();
    for (int i = 0; i < records; ++i) {
        bool deleted = pick(5) == 0;
        if (odd_kinds && pick(60) == 0) {
            // The odd byte and 33 random ones take 34 bytes, as much as a password record. A walk
            // has no length for such a kind and cannot step over it to the next record.
            img.push_back(static_cast<std::uint8_t>(pick(2) == 0 ? 0x00 : 0x7F));
            for (int b = 0; b < 33; ++b) img.push_back(static_cast<std::uint8_t>(rng()));
            continue;
        }
        if (pick(3) == 0) {
            password_record r = user_record(names[pick(5)]);
            // Random bytes outside the key make records with equal names differ, so the result
            // shows which of them survived.
            r.user_security = static_cast<std::uint8_t>(rng());
            r.user_groups = static_cast<std::uint8_t>(rng());
            add(img, r, deleted);
        } else {
            file_record r = path_record(specs[pick(9)], static_cast<std::uint8_t>(pick(10)));
            // The depth may now disagree with the spec, which shows whether the order follows the
            // stored byte or a fresh count of backslashes.
            if (pick(4) == 0) r.depth = static_cast<std::uint8_t>(1 + pick(4));
            // Fills bytes 41 to 63 only. The specs above are far shorter, so a NUL always stays
            // between the text and the leftovers.
            if (pick(4) == 0)  // what an earlier, longer spec left behind its NUL
                for (std::size_t b = 63; b > 40; --b) r.spec[b] = static_cast<std::uint8_t>('A' + pick(26));
            r.read_security = static_cast<std::uint8_t>(rng());
            r.groups = static_cast<std::uint8_t>(rng());
            add(img, r, deleted);
        }
    }
    return img;
}

}  // namespace security::testing
