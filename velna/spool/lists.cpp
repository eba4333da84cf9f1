// The two list fetches: stored spool files (R) and a printer's queue (X), a reply of whole
// entries at a time, the next continuation number in byte 13, and 0 bytes with FFh at the end.
#include <algorithm>

#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"

namespace velna::spool {

using namespace platform::velna_errors;

namespace {

constexpr std::uint8_t end_of_list = 0xFF;

// Fills the reply with entries [chunk * per, ...) of count; put(i, out) writes entry i.
template <typename Put>
std::uint16_t reply(std::vector<std::uint8_t>& block, const request_fields& r, std::size_t entry,
                    std::size_t count, std::size_t chunk, std::uint8_t next, Put put) {
    std::size_t room = std::min<std::size_t>(r.length, block.size() - block_header);
    std::size_t per = room / entry;
    if (per == 0) return err_invalid_parameter;
    std::size_t first = chunk * per;
    std::size_t n = first < count ? std::min(per, count - first) : 0;
    std::span<std::uint8_t> out(block);
    for (std::size_t i = 0; i < n; ++i) put(first + i, out.subspan(block_header + i * entry, entry));
    block[13] = n == 0 ? end_of_list : next;
    write_u16(out, 16, static_cast<std::uint16_t>(n * entry));
    return 0;
}

}  // namespace

std::uint16_t spool_engine::list_files(const origin& o, const request_fields& r,
                                       std::vector<std::uint8_t>& block) {
    VN_HOLDS(mu_);
    bool all_users = (r.port & 0x08) != 0;
    auto files = store_->stored_files(all_users ? std::string() : o.user);
    std::uint8_t cont = r.flags;
    std::uint8_t next = static_cast<std::uint8_t>(cont + 1 < end_of_list ? cont + 1 : end_of_list);
    return reply(block, r, spool_file_entry_size, files.size(), cont, next,
                 [&](std::size_t i, std::span<std::uint8_t> out) {
                     auto j = store_->job_of_file(files[i].id);
                     put_spool_file_entry(out, files[i], j ? j->lpt : files[i].lpt, j ? j->id : 0);
                 });
}

std::uint16_t spool_engine::list_queue(const origin& o, const request_fields& r,
                                       std::vector<std::uint8_t>& block) {
    VN_HOLDS(mu_);
    if (!printer(o.lpt)) return err_not_mounted;
    auto jobs = waiting_jobs(o.lpt);
    // Queue fetches count from 1.
    std::uint8_t cont = r.flags == 0 ? 1 : r.flags;
    std::uint8_t next = static_cast<std::uint8_t>(cont + 1 < end_of_list ? cont + 1 : end_of_list);
    return reply(block, r, queue_entry_size, jobs.size(), cont - 1u, next,
                 [&](std::size_t i, std::span<std::uint8_t> out) {
                     std::optional<spool_file> f;
                     if (jobs[i].file_id) f = store_->file(jobs[i].file_id);
                     put_queue_entry(out, jobs[i], f ? &*f : nullptr);
                 });
}

}  // namespace velna::spool
