// Spool files: opened by an initiate or by a capture, terminated into the queue, printed again
// from a block, deleted. A file's data is its own data file followed by its parts: the
// captures that went into it while it was initiated, each linked in whole at its end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/link/velna_errors.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"
#include "platform/error_text.h"

namespace velna::spool {

using namespace platform::velna_errors;

namespace {

bool stored_and_idle(store& st, const spool_file& f) { return !f.open && !st.job_of_file(f.id); }

std::uint16_t word_of_errno(int e) { return e == ENOSPC || e == EDQUOT ? err_no_space : err_spool_control; }

}  // namespace

std::string spool_engine::data_name(const spool_file& f) const {
    return f.data_name.empty() ? fcb_to_host(f.name) : f.data_name;
}

int spool_engine::open_data(const spool_file& f, int flags) {
    return folder_->open_data(user_directory(f.owner), data_name(f), flags);
}

std::vector<std::string> spool_engine::data_names(const spool_file& f) {
    VN_HOLDS(mu_);
    std::vector<std::string> names{data_name(f)};
    for (auto& part : store_->parts_of(f.id)) names.push_back(std::move(part));
    return names;
}

std::uint64_t spool_engine::stored_size(const spool_file& f) {
    std::uint64_t size = 0;
    for (const auto& name : data_names(f)) size += folder_->data_size(user_directory(f.owner), name);
    return size;
}

void spool_engine::remove_spool_file(const spool_file& f) {
    VN_HOLDS(mu_);
    auto names = data_names(f);
    store_->delete_file(f.id);
    for (const auto& name : names) folder_->remove_data(user_directory(f.owner), name);
}

std::uint16_t spool_engine::open_spool_file(const origin& o, spool_file& f, bool named) {
    VN_HOLDS(mu_);
    if (named) {
        if (auto old = store_->file_named(o.user, f.name)) {
            // The same name again replaces a stored file, never one still in use.
            if (!stored_and_idle(*store_, *old)) return err_file_active;
            remove_spool_file(*old);
        }
    } else {
        auto taken = store_->names_of(o.user);
        f.name.clear();
        for (int nn = 1; nn <= default_name_count && f.name.empty(); ++nn) {
            std::string candidate = default_name(nn);
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) f.name = candidate;
        }
        if (f.name.empty()) return err_no_more_files;
    }
    f.owner = o.user;
    f.origin_node = o.node;
    f.lpt = o.lpt;
    f.open = true;
    f.created = now_text();
    f.size = 0;
    f.superseded = false;
    // Whatever a crash left under this name belongs to no spool file.
    int fd = open_data(f, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        // No room is its caller's to say, once while it lasts.
        if (word_of_errno(-fd) != err_no_space)
            say(4, "spool directory: cannot make a spool file for " + o.user + ": " +
                       platform::error_text(-fd));
        return word_of_errno(-fd);
    }
    ::close(fd);
    f.id = store_->insert_file(f);
    return 0;
}

std::uint16_t spool_engine::close_spool_file(spool_file f, bool keep_open_when_full) {
    VN_HOLDS(mu_);
    f.size = stored_size(f);
    if (f.size == 0) {
        remove_spool_file(f);
        return 0;
    }
    bool queued = !(f.flags & spool_flags::not_queued);
    bool full = queued && (!printer(f.lpt) || queue_full(f.lpt));
    if (full && keep_open_when_full) return printer(f.lpt) ? err_queue_full : err_not_mounted;
    sql_transaction t(store_->db());
    f.open = false;
    f.automatic = false;
    store_->save_file(f);
    // Files kept "until the next spooled file" of this owner have had their time.
    sql_doing("supersede older spool files", [&] {
        store_->db().exec("UPDATE spool_file SET superseded=1 WHERE owner=? AND open=0 AND days=0 AND id<>?",
                          {f.owner, f.id});
    });
    if (queued && !full) {
        job j;
        j.lpt = f.lpt;
        j.file_id = f.id;
        j.size = f.size;
        j.test_count = f.test_count;
        j.state = f.test_count > 0 ? job_state::test : job_state::waiting;
        enqueue(j, (f.flags & spool_flags::top_of_queue) != 0);
    }
    t.commit();
    wake();
    purge();
    if (full) return printer(f.lpt) ? err_queue_full : err_not_mounted;
    return 0;
}

std::uint16_t spool_engine::initiate(const origin& o, const request_fields& r) {
    VN_HOLDS(mu_);
    if (!printer(o.lpt)) return err_not_mounted;
    if (store_->initiated_file(o.node, o.user, o.lpt)) return err_currently_spooling;
    bool named = !r.name.empty();
    if (named && !valid_fcb_name(r.name)) return err_invalid_parameter;
    if (r.length > text_size || r.text.size() < r.length) return err_invalid_parameter;
    spool_file f;
    f.name = r.name;
    f.flags = r.flags;
    f.days = r.days;
    f.text.assign(r.text.begin(), r.text.end());
    f.test_count = r.counted ? r.test_count : 0;
    return open_spool_file(o, f, named);
}

std::uint16_t spool_engine::terminate(const origin& o) {
    VN_HOLDS(mu_);
    auto f = store_->initiated_file(o.node, o.user, o.lpt);
    if (!f) return 0;
    // Nothing to sync: what was printed into it is its parts, each on disk before it was added.
    return close_spool_file(*f, true);
}

std::uint16_t spool_engine::idle_file(const origin& o, const request_fields& r,
                                      std::optional<spool_file>& f) {
    VN_HOLDS(mu_);
    if (r.name.empty()) return err_file_not_found;
    f = store_->file_named(owner_of(r, o.user), r.name);
    if (!f) return err_file_not_found;
    if (f->open) return err_not_terminated;
    if (store_->job_of_file(f->id)) return err_file_active;
    return 0;
}

std::uint16_t spool_engine::delete_file(const origin& o, const request_fields& r) {
    VN_HOLDS(mu_);
    std::optional<spool_file> f;
    if (std::uint16_t e = idle_file(o, r, f)) return e;
    remove_spool_file(*f);
    return 0;
}

std::uint16_t spool_engine::print_file(const origin& o, const request_fields& r) {
    VN_HOLDS(mu_);
    std::optional<spool_file> f;
    if (std::uint16_t e = idle_file(o, r, f)) return e;
    // Bytes 13 and 14 are the start block here.
    std::uint16_t start = static_cast<std::uint16_t>(r.flags | (r.days << 8));
    if (static_cast<std::uint64_t>(start) * block_size >= f->size) return err_invalid_parameter;
    if (!printer(o.lpt)) return err_not_mounted;
    if (queue_full(o.lpt)) return err_queue_full;
    job j;
    j.lpt = o.lpt;
    j.file_id = f->id;
    j.size = f->size;
    j.start_block = start;
    sql_transaction t(store_->db());
    enqueue(j, false);
    t.commit();
    wake();
    return 0;
}

}  // namespace velna::spool
