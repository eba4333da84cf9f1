// Printer output captured from a program: appended to the open spool file of its (node, user,
// port), or to an automatic one that the port's close terminates.
#include <cerrno>

#include "velna/error_words.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine_impl.h"

namespace velna::spool {

std::uint16_t spool_engine::capture_write(const origin& o, std::span<const std::uint8_t> bytes) {
    if (!store_) return error_word(0x22);
    if (o.node.empty() || o.user.empty() || o.user.size() > 8 || o.lpt < 1 || o.lpt > 3)
        return error_word(0x16);
    if (bytes.empty()) return 0;
    lock lk(mu_);
    try {
        auto f = store_->open_file(o.node, o.user, o.lpt);
        if (!f) {
            if (!printer(o.lpt)) return error_word(0x23);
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
            if (!f) return error_word(0x29);
        }
        int e = append_data(data_path(*f), bytes);
        if (e != 0) return error_word(e == ENOSPC ? 0x3D : 0x22);
        return 0;
    } catch (const sql_error&) {
        return error_word(0x22);
    } catch (...) {
        return error_word(0x29);
    }
}

std::uint16_t spool_engine::capture_close(const origin& o) {
    if (!store_) return error_word(0x22);
    lock lk(mu_);
    try {
        auto f = store_->open_file(o.node, o.user, o.lpt);
        if (!f || !f->automatic) return 0;
        return close_spool_file(*f, false);
    } catch (const sql_error&) {
        return error_word(0x22);
    } catch (...) {
        return error_word(0x29);
    }
}

}  // namespace velna::spool
