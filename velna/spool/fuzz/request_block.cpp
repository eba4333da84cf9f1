// Any bytes as a spool request block, as the engine reads it before it acts: the fields are
// the block's own bytes, the text never reaches past the block or its length word, and the
// owner a D or P request names is a user name. The reply records fill their size and keep a
// file's owner and name.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "velna/spool/request_block.h"

namespace {

using namespace velna::spool;

char upper(std::uint8_t b) {
    char c = static_cast<char>(b);
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void check_fields(std::span<const std::uint8_t> block) {
    request_fields r;
    const bool counted = block.size() > 17 && (block[17] & 0x80);
    const bool long_enough = block.size() >= block_header + (counted ? 2u : 0u);
    FUZZ_CHECK(parse_request(block, r) == long_enough);
    if (!long_enough) return;
    FUZZ_CHECK(r.code == block[0] && r.flags == block[13] && r.days == block[14] && r.port == block[15]);
    FUZZ_CHECK(r.counted == counted && r.length == (read_u16(block, 16) & 0x7FFF));
    if (block[2] == 0) {
        FUZZ_CHECK(r.name.empty());
    } else {
        FUZZ_CHECK(r.name.size() == 11);
        for (std::size_t i = 0; i < 11; ++i) FUZZ_CHECK(r.name[i] == upper(block[2 + i]));
    }
    const std::size_t text_at = block_header + (counted ? 2 : 0);
    if (counted) FUZZ_CHECK(r.test_count == read_u16(block, block_header));
    FUZZ_CHECK(r.text.data() == block.data() + text_at);
    FUZZ_CHECK(r.text.size() == std::min<std::size_t>(r.length, block.size() - text_at));

    const std::string owner = owner_of(r, "FALLBACK");
    FUZZ_CHECK(!owner.empty() && owner.size() <= 8 && owner.back() != ' ');
    FUZZ_CHECK(std::none_of(owner.begin(), owner.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == 0; }));
}

// The rest of the input as a stored file and its job, written into exactly sized records.
void check_entries(std::span<const std::uint8_t> p) {
    auto text = [&](std::size_t at, std::size_t n) {
        std::string s;
        for (std::size_t i = at; i < at + n && i < p.size(); ++i) s += static_cast<char>(p[i]);
        return s;
    };
    spool_file f;
    f.owner = text(0, 8);
    f.name = text(8, 11);
    f.created = text(19, 19);
    f.printed = text(38, 19);
    f.days = p.size() > 57 ? p[57] : 0;
    f.text.assign(p.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(p.size(), 58)), p.end());
    job j;
    j.lpt = 1 + (p.empty() ? 0 : p[0] % 3);
    j.id = 7;
    j.path = text(58, p.size());

    std::vector<std::uint8_t> entry(spool_file_entry_size);
    put_spool_file_entry(entry, f, j.lpt, j.id);
    for (std::size_t i = 0; i < 8; ++i)
        FUZZ_CHECK(entry[i] == static_cast<std::uint8_t>(i < f.owner.size() ? f.owner[i] : ' '));
    FUZZ_CHECK(read_u16(entry, 37) == j.id);
    std::vector<std::uint8_t> queued(queue_entry_size);
    put_queue_entry(queued, j, &f);
    FUZZ_CHECK(std::equal(entry.begin(), entry.begin() + 37, queued.begin()));
    put_queue_entry(queued, j, nullptr);
    FUZZ_CHECK(queued[0] == 0xFF && queued[1] == j.lpt && read_u16(queued, 37) == j.id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);
    check_fields(in);
    check_entries(in);
    return 0;
}
