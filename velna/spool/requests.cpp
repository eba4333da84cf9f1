// Function 8Eh at the superstation: one request block in, its answer written back.
#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"

namespace velna::spool {

using namespace platform::velna_errors;

std::uint16_t spool_engine::request(const origin& o, std::vector<std::uint8_t>& block) {
    if (!store_) return err_spool_control;
    if (!valid_origin(o)) return err_invalid_parameter;
    request_fields r;
    if (!parse_request(block, r)) return err_invalid_parameter;
    std::optional<job> plain;
    if (r.code == 9)
        if (std::uint16_t e = plain_file_job(o, r, plain)) return e;
    engine_lock lk(*this);
    try {
        purge();
        std::uint16_t w = dispatch(o, r, block, plain);
        // A list changes nothing: it says nothing of whether a change could be stored.
        if (w == 0 && r.code != 5 && r.code != 8) state_works();
        return w;
    } catch (const std::exception& e) {
        return state_failed(e);
    }
}

std::uint16_t spool_engine::dispatch(const origin& o, const request_fields& r, std::vector<std::uint8_t>& block,
                                     const std::optional<job>& plain) {
    VN_HOLDS(mu_);
    switch (r.code) {
        case 0: return initiate(o, r);
        case 1: return abort_printing(o, block);
        case 2: return terminate(o);
        case 3: return delete_file(o, r);
        case 4: return print_file(o, r);
        case 5: return list_files(o, r, block);
        case 6: return set_template(o, r);
        case 7: return change_job(o, r);
        case 8: return list_queue(o, r, block);
        case 9: return queue_plain_file(o, *plain);
        default: return err_invalid_parameter;
    }
}

// Answered as soon as the job is off the queue and its printer told: the printer winds down
// by itself, within one block.
std::uint16_t spool_engine::abort_printing(const origin& o, std::vector<std::uint8_t>& block) {
    VN_HOLDS(mu_);
    printer_state* p = printer(o.lpt);
    if (!p) return err_not_mounted;
    std::uint16_t id = p->current;
    if (id == 0) return err_item_not_found;
    // Out of the queue first: a restart must not print it again.
    store_->delete_job(id);
    p->abort = true;
    p->interrupt = true;
    write_u16(block, 13, static_cast<std::uint16_t>(p->block.load()));
    return 0;
}

std::uint16_t spool_engine::set_template(const origin& o, const request_fields& r) {
    VN_HOLDS(mu_);
    if (!printer(o.lpt)) return err_not_mounted;
    if (!r.name.empty() && !valid_fcb_name(r.name)) return err_invalid_parameter;
    if (r.length > text_size || r.text.size() < r.length) return err_invalid_parameter;
    spool_template t;
    t.flags = r.flags;
    t.days = r.days;
    t.name = r.name;
    t.text.assign(r.text.begin(), r.text.end());
    t.test_count = r.counted ? r.test_count : 0;
    store_->put_template(o.node, o.user, o.lpt, t);
    return 0;
}

}  // namespace velna::spool
