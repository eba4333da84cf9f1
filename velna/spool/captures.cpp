// What one open of a printer port prints, from its open to its end: a spool file of its own,
// written through a descriptor kept for the capture's life, queued only on the explicit end.
// While its user has an initiated file open on the port, its data file is named as a part
// from the start, and its end adds it to that file whole, in one short transaction: nothing is
// copied, and a kill at any moment leaves it either a part or a capture cut off. A capture that
// cannot be stored is discarded whole; one whose end never comes is kept unprinted, and its
// user is told.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"
#include "platform/error_text.h"

namespace velna::spool {

using namespace platform::velna_errors;

namespace {

constexpr std::uint64_t writeback_step = 4u << 20;

std::string who(const origin& o) { return o.user + " at " + o.node + " on LPT" + std::to_string(o.lpt); }

}  // namespace

spool_engine::capture_state::~capture_state() {
    if (fd >= 0) ::close(fd);
}

std::shared_ptr<spool_engine::capture_state> spool_engine::take_capture(std::uint64_t id, bool remove) {
    engine_lock lk(*this, false);
    auto it = captures_.find(id);
    if (it == captures_.end()) return nullptr;
    auto c = it->second;
    if (remove) captures_.erase(it);
    return c;
}

std::uint16_t spool_engine::start_capture_file(const origin& o, capture_state& c) {
    VN_HOLDS(mu_);
    spool_file fresh;
    bool named = false;
    if (auto t = store_->initiated_file(o.node, o.user, o.lpt)) {
        c.target = t->id;
        fresh.name = free_name(store_->names_of(o.user), held_name, held_name_count);
        fresh.data_name = part_data_name(store_->next_part());
        named = true;
    } else if (auto tpl = store_->find_template(o.node, o.user, o.lpt)) {
        fresh.flags = tpl->flags;
        fresh.days = tpl->days;
        fresh.text = tpl->text;
        fresh.test_count = tpl->test_count;
        // The template's name unless that file is still in use. A stored file of that name is
        // replaced only by a print that comes: until its end the capture holds a name of its own.
        if (!tpl->name.empty()) {
            auto old = store_->file_named(o.user, tpl->name);
            named = !old || (!old->open && !store_->job_of_file(old->id));
            if (named && old) {
                c.replaces = tpl->name;
                fresh.name = free_name(store_->names_of(o.user), held_name, held_name_count);
                fresh.data_name = part_data_name(store_->next_part());
            } else if (named) {
                fresh.name = tpl->name;
            }
        }
    }
    fresh.automatic = true;
    bool queues = !c.target && !(fresh.flags & spool_flags::not_queued);
    if (queues && queue_full(o.lpt)) return err_queue_full;
    if (std::uint16_t e = open_spool_file(o, fresh, named)) return e;
    c.file = fresh;
    if (queues) {
        ++held_places_[o.lpt];
        c.holds_place = true;
    }
    return 0;
}

std::uint16_t spool_engine::capture_open(const origin& o, std::uint64_t& capture) {
    if (!store_) return err_spool_control;
    if (!valid_origin(o)) return err_invalid_parameter;
    engine_lock lk(*this);
    try {
        if (!printer(o.lpt)) return err_not_mounted;
        auto c = std::make_shared<capture_state>();
        c->from = o;
        // Nothing is promised yet: the row reaches the disk with the capture's end.
        sql_relaxed soon(store_->db());
        if (std::uint16_t e = start_capture_file(o, *c)) {
            soon.end();
            return refuse_capture(o, e);
        }
        int fd = open_data(c->file, O_WRONLY | O_APPEND);
        if (fd < 0) {
            give_back_place(*c);
            remove_spool_file(c->file);
            soon.end();
            say(4, "capture of " + who(o) + ": cannot open its spool file: " + platform::error_text(-fd));
            return err_spool_control;
        }
        c->fd = fd;
        soon.end();
        capture = next_capture_++;
        captures_[capture] = c;
        capture_taken(o);
        state_works();
        return 0;
    } catch (const std::exception& e) {
        std::uint16_t w = state_failed(e);
        return w == err_no_space ? refuse_capture(o, w) : w;
    }
}

std::uint16_t spool_engine::refuse_capture(const origin& o, std::uint16_t word) {
    VN_HOLDS(mu_);
    std::string cause, why;
    if (word == err_no_more_files) {
        cause = "names";
        why =
            "NO MORE FILES (28h): " + o.user + " holds all " + std::to_string(default_name_count) +
            " spool file names (PRNT--01 to PRNT--" + std::to_string(default_name_count) +
            ") in prints not yet ended and stored files; a stored file (a kept cut-off too) holds "
            "its name until it is printed or deleted";
    } else if (word == err_queue_full) {
        cause = "queue LPT" + std::to_string(o.lpt);
        why = "PRINT QUE IS FULL OR CORRUPTED (2Ah): the queue of LPT" + std::to_string(o.lpt) +
              " holds " + std::to_string(queue_limit) + " jobs and prints in progress";
    } else if (word == err_no_space) {
        // The whole superstation's, not a user's: one line for every user while it lasts.
        if (repeats_.met("refused\nroom"))
            say(4, "captures refused at their open (the first of " + who(o) +
                       "): NOT ENOUGH SPACE FOR PRINT FILE "
                       "(3Dh): " +
                       cfg_.spool_dir +
                       " has no room for another spool file; said once until it clears");
        return word;
    } else {
        return word;
    }
    if (repeats_.met("refused\n" + o.user + "\n" + cause))
        say(4, "captures of " + o.user + " refused at their open (the first from " + o.node +
                   " on LPT" + std::to_string(o.lpt) + "): " + why + "; said once until it clears");
    return word;
}

void spool_engine::capture_taken(const origin& o) {
    VN_HOLDS(mu_);
    auto clear = [&](const std::string& cause, const std::string& what) {
        if (std::size_t n = repeats_.cleared("refused\n" + o.user + "\n" + cause))
            say(5, "captures of " + o.user + " " + what + " again (" + std::to_string(n) +
                       " refused meanwhile)");
    };
    clear("names", "get spool file names");
    clear("queue LPT" + std::to_string(o.lpt),
          "get places in the queue of LPT" + std::to_string(o.lpt));
    if (std::size_t n = repeats_.cleared("refused\nroom"))
        say(5, "captures have room again in " + cfg_.spool_dir + " (" + std::to_string(n) +
                   " refused meanwhile)");
}

void spool_engine::give_back_place(capture_state& c) {
    VN_HOLDS(mu_);
    if (!c.holds_place) return;
    c.holds_place = false;
    if (--held_places_[c.from.lpt] == 0) held_places_.erase(c.from.lpt);
}

void spool_engine::discard_capture(capture_state& c, int err) {
    VN_FREE_OF(mu_);
    c.failed = err == ENOSPC || err == EDQUOT ? err_no_space : err_spool_control;
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
    // The data first, and without the engine's lock: it is what frees the disk the row's removal
    // may need, and its name is the capture's until the row goes.
    folder_->remove_data(user_directory(c.file.owner), data_name(c.file));
    engine_lock lk(*this, false);
    give_back_place(c);
    bool full = c.failed == err_no_space;
    if (!full || repeats_.met("stored\nroom"))
        say(4, "capture of " + who(c.from) + " cannot be stored in " + cfg_.spool_dir + ": " +
                   platform::error_text(err) + "; discarded whole" +
                   (full ? " (said once until a capture is stored again)" : ""));
    try {
        store_->delete_file(c.file.id);
    } catch (const std::exception& e) {
        state_failed(e);
    }
}

std::uint16_t spool_engine::capture_write(std::uint64_t capture, std::span<const std::uint8_t> bytes) {
    auto c = take_capture(capture, false);
    if (!c) return err_spool_control;
    std::lock_guard cl(c->mu);
    VN_FREE_OF(mu_);
    if (c->failed) return c->failed;
    if (bytes.empty()) return 0;
    if (int e = write_all(c->fd, bytes)) {
        discard_capture(*c, e);
        return c->failed;
    }
    c->size += bytes.size();
    // The disk starts on what has come while more comes, so the sync at the end finds little
    // left to do.
    if (c->size - c->started_to_disk >= writeback_step) {
        ::sync_file_range(c->fd, static_cast<off_t>(c->started_to_disk),
                          static_cast<off_t>(c->size - c->started_to_disk), SYNC_FILE_RANGE_WRITE);
        c->started_to_disk = c->size;
    }
    return 0;
}

std::uint16_t spool_engine::end_into_target(capture_state& c) {
    VN_HOLDS(mu_);
    auto target = store_->file(c.target);
    if (!target || !target->open || target->automatic) {
        // Terminated meanwhile: the capture is a print of its own.
        return close_spool_file(c.file, false);
    }
    if (c.size == 0) {
        remove_spool_file(c.file);
        return 0;
    }
    // Its data file stays where it is, already on disk: the row that made it a capture becomes
    // the target's next part, at once.
    sql_transaction t(store_->db());
    store_->delete_file(c.file.id);
    store_->add_part(target->id, c.file.data_name);
    t.commit();
    return 0;
}

std::uint16_t spool_engine::capture_end(std::uint64_t capture) {
    auto c = take_capture(capture, true);
    if (!c) return err_spool_control;
    std::lock_guard cl(c->mu);
    if (c->failed) return c->failed;
    reached("capture end");
    // On disk before the program is told its print is safe, and without the engine's lock.
    VN_FREE_OF(mu_);
    int e = sync_fd(c->fd);
    if (e == 0) e = folder_->sync_user_dir(user_directory(c->file.owner));
    if (e != 0) {
        discard_capture(*c, e);
        return c->failed;
    }
    ::close(c->fd);
    c->fd = -1;
    engine_lock lk(*this);
    try {
        // Its place is its job's now.
        give_back_place(*c);
        if (!c->replaces.empty() && c->size > 0) take_template_name(*c);
        std::uint16_t w = c->target ? end_into_target(*c) : close_spool_file(c->file, false);
        if (w == 0) {
            if (std::size_t n = repeats_.cleared("stored\nroom"))
                say(5, "captures are stored again in " + cfg_.spool_dir + " (" + std::to_string(n) +
                           " discarded for want of room)");
            state_works();
        }
        return w;
    } catch (const std::exception& ex) {
        // Not queued: discarded whole, as a capture that could not be stored, never left for
        // the next start to take for one cut off.
        std::uint16_t w = state_failed(ex);
        lk.unlock();
        discard_capture(*c, w == err_no_space ? ENOSPC : EIO);
        return w;
    }
}

void spool_engine::take_template_name(capture_state& c) {
    VN_HOLDS(mu_);
    std::vector<std::string> old_data;
    sql_transaction t(store_->db());
    auto old = store_->file_named(c.file.owner, c.replaces);
    if (old && (old->open || store_->job_of_file(old->id))) {
        // In use again since the open: the print keeps a name of the usual kind, when one is free.
        std::string to =
            free_name(store_->names_of(c.file.owner), default_name, default_name_count);
        if (!to.empty()) c.file.name = to;
    } else {
        if (old) {
            old_data = data_names(*old);
            store_->delete_file(old->id);
        }
        c.file.name = c.replaces;
    }
    store_->save_file(c.file);
    t.commit();
    for (const auto& name : old_data) folder_->remove_data(user_directory(c.file.owner), name);
}

void spool_engine::keep_cut(spool_file f, const std::string& why) {
    VN_HOLDS(mu_);
    f.size = stored_size(f);
    if (f.size == 0) {
        remove_spool_file(f);
        return;
    }
    // One meant for an initiated file is shown under a name of the usual kind when one is free;
    // its data stays where it is, under its part's name.
    if (!f.data_name.empty()) {
        std::string to = free_name(store_->names_of(f.owner), default_name, default_name_count);
        if (!to.empty()) f.name = to;
    }
    sql_transaction t(store_->db());
    f.open = false;
    f.automatic = false;
    // Kept until its user prints or deletes it: a later print must not supersede it.
    if (f.days == 0) f.days = days_forever;
    store_->save_file(f);
    job none;
    none.lpt = f.lpt;
    add_notice(f, none, notice_cut, false);
    t.commit();
    say(5, "capture of " + f.owner + " at " + f.origin_node + " on LPT" + std::to_string(f.lpt) + " cut off after " +
               std::to_string(f.size) + " bytes (" + why + "); kept unprinted as " + fcb_to_host(f.name));
}

void spool_engine::capture_cut(std::uint64_t capture) {
    auto c = take_capture(capture, true);
    if (!c) return;
    std::lock_guard cl(c->mu);
    if (c->failed) return;
    VN_FREE_OF(mu_);
    sync_fd(c->fd);
    ::close(c->fd);
    c->fd = -1;
    engine_lock lk(*this);
    give_back_place(*c);
    try {
        keep_cut(c->file, "its link broke before its end came");
    } catch (const std::exception& e) {
        state_failed(e);
    }
}

}  // namespace velna::spool
