// Any bytes as a decoded security file on disk. The loader takes it exactly when its records
// cover it from the header to its end, keeps every live record the readers' walk meets, and
// every decision on what it took comes back with one of its codes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/testing/temp_tree.h"
#include "platform/link/velna_errors.h"
#include "security/file/record_walk.h"
#include "security/rules/access_decision.h"
#include "security/rules/explain_rights.h"
#include "security/rules/load_rules.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace security;

struct walked {
    bool covers = true;
    std::vector<long> live;  // offsets of live records, in file order
};

walked walk(std::span<const std::uint8_t> img) {
    walked w;
    std::size_t end = header_size;
    walk_records(img, [&](std::size_t at) {
        w.covers = w.covers && at == end;
        end = at + record_length(img[at]);
        if (!is_deleted(img[at])) w.live.push_back(static_cast<long>(at));
    });
    w.covers = w.covers && end == img.size();
    return w;
}

std::vector<long> loaded_offsets(const rule_set& rules) {
    std::vector<long> at;
    for (const auto& r : rules.files) at.push_back(r.offset);
    for (const auto& r : rules.directories) at.push_back(r.offset);
    for (const auto& r : rules.passwords) at.push_back(r.offset);
    std::sort(at.begin(), at.end());
    return at;
}

bool is_refusal(std::uint16_t e) {
    using namespace platform::velna_errors;
    return e == 0 || e == err_not_owner || e == err_group_security || e == err_read_security ||
           e == err_write_security;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::testing::temp_tree tree;
    const std::span<const std::uint8_t> img(data, size);
    std::string stored(img.begin(), img.end());
    for (auto& c : stored) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
    tree.write_file("SECU.DAT", stored);

    const loaded_rules loaded = load_rule_set(tree.path("SECU.DAT").string(), 'C');
    const bool has_header = size >= header_size && img[0] == 'v' && img[1] == 'e' && img[2] == 'l' &&
                            img[3] == 'n' && img[4] == 'a';
    if (!has_header) {
        FUZZ_CHECK(loaded.failure == load_failure::not_security_file);
        return 0;
    }
    const walked w = walk(img);
    FUZZ_CHECK(loaded.ok() == w.covers);
    if (!loaded.ok()) {
        FUZZ_CHECK(loaded.failure == load_failure::torn || loaded.failure == load_failure::damaged);
        return 0;
    }
    FUZZ_CHECK(loaded_offsets(loaded.rules) == w.live);

    for (const char* user : {"BOB", "ALICE", ""}) {
        const user_rights rights = rights_of(loaded.rules, user);
        for (const char* path : {"C:\\A\\B.TXT", "\\A\\SUB\\X", "D:\\..\\Z.DAT", "a:file.dat"}) {
            for (access_mode mode : {access_mode::read, access_mode::write})
                FUZZ_CHECK(is_refusal(decide_access(loaded.rules, path, user, rights, mode).error));
            FUZZ_CHECK(!explain_rights(loaded.rules, user, path).empty());
        }
    }
    return 0;
}
