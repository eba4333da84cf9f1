// Printer output captured from a program: appended to the open spool file of its (node, user,
// port), or to an automatic one that the port's close terminates.
#include <cerrno>

#include "platform/link/velna_errors.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine_impl.h"

namespace velna::spool {

using namespace platform::velna_errors;

std::uint16_t spool_engine::capture_write(const origin& o, std::span<const std::uint8_t> bytes) {
    if (!store_) return err_spool_control;
    if (o.node.empty() || o.user.empty() || o.user.size() > 8 || o.lpt < 1 || o.lpt > 3)
        return err_invalid_parameter;
    if (bytes.empty()) return 0;
    lock lk(mu_);
    try {
        auto f = store_->open_file(o.node, o.user, o.lpt);
        if (!f) {
            if (!printer(o.lpt)) return err_not_mounted;
            spool_file fresh;
            bool named = false;
            if (auto t = store_->find_template(o.node, o.user, o.lpt)) {
                fresh.flags = t->flags;
                fresh.days = t->days;
                fresh.text = t->text;
                fresh.test_count = t->test_count;
                // The template's name unless that file is still in use.
                if (!t->name.empty()) {
                    auto old = store_->file_named(o.user, t->name);
                    named = !old || (!old->open && !store_->job_of_file(old->id));
                    if (named) fresh.name = t->name;
                }
            }
            fresh.automatic = true;
            if (std::uint16_t e = open_spool_file(o, fresh, named)) return e;
            f = store_->open_file(o.node, o.user, o.lpt);
            if (!f) return err_internal;
        }
        int e = append_data(data_path(*f), bytes);
        if (e != 0) return (e == ENOSPC ? err_no_space : err_spool_control);
        return 0;
    } catch (const sql_error&) {
        return err_spool_control;
    } catch (...) {
        return err_internal;
    }
}

std::uint16_t spool_engine::capture_close(const origin& o) {
    if (!store_) return err_spool_control;
    lock lk(mu_);
    try {
        auto f = store_->open_file(o.node, o.user, o.lpt);
        if (!f || !f->automatic) return 0;
        return close_spool_file(*f, false);
    } catch (const sql_error&) {
        return err_spool_control;
    } catch (...) {
        return err_internal;
    }
}

}  // namespace velna::spool
