// The operator's view: a printer's queue with the printing job first, each printer's state,
// answers to "requires response" starts, releases after test prints, and the notices of one
// node. A failure of the engine's state is answered as such, never as an empty list.
#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"

namespace velna::spool {

using namespace platform::velna_errors;

std::vector<job_view> spool_engine::queue(int lpt, std::uint16_t* error) {
    return read_list<std::vector<job_view>>(error, [&](std::vector<job_view>& out) {
        printer_state* p = printer(lpt);
        std::vector<job_view> waiting;
        for (const auto& j : store_->jobs_on(lpt)) {
            job_view v;
            v.id = j.id;
            v.lpt = j.lpt;
            v.state = j.state;
            v.size = static_cast<std::uint32_t>(j.size);
            v.created = j.created;
            if (j.file_id) {
                if (auto f = store_->file(j.file_id)) {
                    v.owner = f->owner;
                    v.origin_node = f->origin_node;
                    v.name = fcb_to_text(f->name);
                }
            } else {
                v.name = j.path;
            }
            if (j.state == job_state::printing || (p && p->current == j.id)) {
                v.state = job_state::printing;
                out.insert(out.begin(), v);
            } else {
                v.position = static_cast<int>(waiting.size()) + 1;
                waiting.push_back(v);
            }
        }
        out.insert(out.end(), waiting.begin(), waiting.end());
    });
}

std::vector<printer_view> spool_engine::printers() {
    std::vector<printer_view> out;
    engine_lock lk(*this, false);
    auto now = std::chrono::steady_clock::now();
    for (const auto& [lpt, p] : printers_) {
        printer_view v;
        v.lpt = lpt;
        v.sink = p->sink;
        v.job = p->current ? p->current : p->failed_job;
        if (p->state == condition::failing) {
            v.state = "failing";
            v.error = p->error;
            v.since = p->since;
            auto left = std::chrono::duration_cast<std::chrono::seconds>(p->next_try - now).count();
            v.retry_in_s = left > 0 ? static_cast<int>(left) : 0;
        } else {
            v.state = p->current ? "printing" : "idle";
        }
        out.push_back(v);
    }
    return out;
}

std::uint16_t spool_engine::answer(std::uint16_t id) {
    if (!store_) return err_spool_control;
    engine_lock lk(*this);
    try {
        auto j = store_->find_job(id);
        if (!j) return err_item_not_found;
        if (j->state != job_state::answer) return err_invalid_parameter;
        sql_transaction t(store_->db());
        j->answered = true;
        j->state = job_state::waiting;
        store_->save_job(*j);
        store_->mark_answered(id);
        t.commit();
        wake();
        return 0;
    } catch (const std::exception& e) {
        return state_failed(e);
    }
}

std::uint16_t spool_engine::release(std::uint16_t id) {
    if (!store_) return err_spool_control;
    engine_lock lk(*this);
    try {
        auto j = store_->find_job(id);
        if (!j) return err_item_not_found;
        if (j->state != job_state::held) return err_invalid_parameter;
        j->state = job_state::waiting;
        store_->save_job(*j);
        wake();
        return 0;
    } catch (const std::exception& e) {
        return state_failed(e);
    }
}

std::uint16_t spool_engine::cancel(std::uint16_t id, int lpt, const std::string& by) {
    if (!store_) return err_spool_control;
    engine_lock lk(*this);
    try {
        auto j = store_->find_job(id);
        if (!j || (lpt && j->lpt != lpt)) return err_item_not_found;
        printer_state* p = printer(j->lpt);
        // The job at its printer is the abort's.
        if (j->state == job_state::printing || (p && p->current == j->id)) return err_file_active;
        std::optional<spool_file> f;
        if (j->file_id) f = store_->file(j->file_id);
        store_->delete_job(j->id);
        say(5, "job " + std::to_string(id) + " on LPT" + std::to_string(j->lpt) + " (" +
                   (f ? fcb_to_host(f->name) + " of " + f->owner + " from " + f->origin_node
                      : j->path) +
                   ") cancelled by the operator at " + by +
                   (f ? "; its spool file stays stored" : ""));
        purge();
        state_works();
        return 0;
    } catch (const std::exception& e) {
        return state_failed(e);
    }
}

std::vector<notice> spool_engine::notices(const std::string& origin_node, std::uint16_t* error) {
    return read_list<std::vector<notice>>(error, [&](std::vector<notice>& out) {
        for (const auto& n : store_->notices_for(origin_node)) {
            notice v;
            v.job = n.job;
            v.kind = n.kind;
            v.user = n.user;
            v.name = n.name;
            v.lpt = n.lpt;
            v.when = n.when;
            v.answered = n.answered;
            out.push_back(v);
        }
    });
}

}  // namespace velna::spool
