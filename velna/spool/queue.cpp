// The print queue of each printer: order, positions that re-rank at once, and the changes of
// one queued job (move, dequeue, switch printer, test print).
#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"

namespace velna::spool {

using namespace platform::velna_errors;

bool spool_engine::queue_full(int lpt) {
    VN_HOLDS(mu_);
    auto held = held_places_.find(lpt);
    return store_->jobs_on(lpt).size() + (held == held_places_.end() ? 0 : held->second) >=
           queue_limit;
}

void spool_engine::enqueue(job& j, bool top) {
    VN_HOLDS(mu_);
    auto jobs = store_->jobs_on(j.lpt);
    if (jobs.empty()) {
        j.rank = 1;
    } else {
        j.rank = top ? jobs.front().rank - 1 : jobs.back().rank + 1;
    }
    j.created = now_text();
    store_->insert_job(j);
}

std::vector<job> spool_engine::waiting_jobs(int lpt) {
    VN_HOLDS(mu_);
    std::vector<job> out;
    printer_state* p = printer(lpt);
    for (auto& j : store_->jobs_on(lpt)) {
        if (j.state == job_state::printing || (p && p->current == j.id)) continue;
        out.push_back(j);
    }
    return out;
}

std::uint16_t spool_engine::change_job(const origin& o, const request_fields& r) {
    VN_HOLDS(mu_);
    if (r.text.size() < 3) return err_invalid_parameter;
    std::uint16_t id = read_u16(r.text, 1);
    auto found = store_->find_job(id);
    if (!found || found->lpt != o.lpt) return err_file_not_found;
    job j = *found;
    printer_state* p = printer(j.lpt);
    if (j.state == job_state::printing || (p && p->current == j.id)) return err_file_active;
    std::uint8_t what = r.text.size() >= 6 ? r.text[3] : 0;

    if (what == 1) {
        int lpt = r.text[4];
        if (lpt < 1 || lpt > 3) return err_invalid_parameter;
        if (!printer(lpt)) return err_not_mounted;
        if (lpt == j.lpt) return 0;
        if (queue_full(lpt)) return err_queue_full;
        auto jobs = store_->jobs_on(lpt);
        j.lpt = lpt;
        j.rank = jobs.empty() ? 1 : jobs.back().rank + 1;
        // What it may have left on its old printer is no business of the new one.
        j.begun_at.reset();
        store_->save_job(j);
        wake();
        return 0;
    }
    if (what == 2) {
        if (j.file_id == 0) return err_invalid_parameter;
        j.test_count = read_u16(r.text, 4);
        j.state = job_state::test;
        store_->save_job(j);
        wake();
        return 0;
    }
    // Dequeue: a spooled file stays stored; a non-spooled one is simply forgotten.
    if (r.flags == 0) {
        store_->delete_job(j.id);
        purge();
        return 0;
    }
    auto jobs = waiting_jobs(j.lpt);
    std::erase_if(jobs, [&](const job& x) { return x.id == j.id; });
    std::size_t at = std::min<std::size_t>(r.flags - 1u, jobs.size());
    jobs.insert(jobs.begin() + static_cast<std::ptrdiff_t>(at), j);
    sql_transaction t(store_->db());
    int rank = 1;
    for (auto& x : jobs) {
        x.rank = rank++;
        store_->save_job(x);
    }
    t.commit();
    wake();
    return 0;
}

}  // namespace velna::spool
