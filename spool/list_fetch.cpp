#include "spool/list_fetch.h"

#include <array>

#include "spool/program.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

namespace rb = request_block;

constexpr std::size_t queue_bytes_max = 26502;
constexpr std::size_t spool_file_bytes_max = 10182;
constexpr std::uint8_t last_continuation = 0xFF;
// The continuation is one byte: a list that has not ended after that many replies never will.
constexpr int max_replies = 256;

// One reply of a list fetch: where its entries are, or nothing more to take.
struct reply {
    std::span<const std::uint8_t> bytes;
    std::uint8_t next = last_continuation;
};

// Asks for the next part of the list. A reply claiming more than its area ends the list
// unstored, as one past the fetch's cap does.
int ask(vnspool& s, char letter, int lpt, std::uint8_t continuation, std::span<std::uint8_t> block,
        reply& r) {
    spool_args a;
    a.letter = letter;
    a.lpt = lpt;
    a.notice = continuation;
    a.text_length = rb::reply_area;
    int result = spool_submit(s, a, block);
    if (result != 0) return result;
    std::size_t n = static_cast<std::size_t>(block[rb::length] | (block[rb::length + 1] << 8));
    if (n > rb::reply_area) return 0;
    r.next = block[rb::flags];
    r.bytes = block.subspan(rb::text, n);
    return 0;
}

}  // namespace

int fetch_queue_list(vnspool& s, int lpt, std::vector<queue_entry>& out) {
    out.clear();
    std::vector<std::uint8_t> stored;
    std::array<std::uint8_t, rb::list_size> block{};
    std::uint8_t continuation = 1;
    for (int round = 0; round < max_replies; ++round) {
        reply r;
        if (int e = ask(s, 'X', lpt, continuation, block, r); e != 0) return e;
        if (stored.size() + r.bytes.size() > queue_bytes_max) break;
        stored.insert(stored.end(), r.bytes.begin(), r.bytes.end());
        if (r.next == last_continuation || r.bytes.empty()) break;
        continuation = r.next;
    }
    for (std::size_t at = 0; at + queue_entry_size <= stored.size(); at += queue_entry_size)
        out.push_back(read_queue_entry(std::span(stored).subspan(at, queue_entry_size)));
    return 0;
}

int fetch_spool_files(vnspool& s, int lpt, std::vector<spool_file_entry>& out) {
    out.clear();
    std::size_t stored_bytes = 0;
    std::array<std::uint8_t, rb::list_size> block{};
    std::uint8_t continuation = 0;
    for (int round = 0; round < max_replies; ++round) {
        reply r;
        if (int e = ask(s, 'R', lpt, continuation, block, r); e != 0) {
            out.clear();
            return e;
        }
        if (stored_bytes + r.bytes.size() > spool_file_bytes_max) break;
        for (std::size_t at = 0; at + spool_file_entry_size <= r.bytes.size(); at += spool_file_entry_size) {
            auto entry = r.bytes.subspan(at, spool_file_entry_size);
            if (entry[0] == non_spooled_mark) continue;
            out.push_back(read_spool_file_entry(entry));
            stored_bytes += spool_file_entry_size;
        }
        if (r.next == last_continuation || r.bytes.empty()) break;
        continuation = r.next;
    }
    return 0;
}

}  // namespace spool
