// What one open of a printer port prints, from its open to its end: a spool file of its own,
// written through a descriptor kept for the capture's life, queued only on the explicit end.
// A capture that cannot be stored is discarded whole; one whose end never comes is kept
// unprinted, and its user is told.
#include <fcntl.h>
#include <sys/stat.h>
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

// Captures that go into an initiated file are held under names no user gives, "~0000001".
constexpr char part_mark = '~';

std::string part_name(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%07d   ", part_mark, n);
    return buf;
}

std::string free_name(const std::vector<std::string>& taken, std::string (*name_of)(int), int count) {
    for (int n = 1; n <= count; ++n) {
        std::string candidate = name_of(n);
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
    }
    return {};
}

std::string who(const origin& o) { return o.user + " at " + o.node + " on LPT" + std::to_string(o.lpt); }

// Appends all of in to out from in's start; 0 or an errno value.
int copy_all(int in, int out) {
    std::vector<std::uint8_t> buf(256 * 1024);
    for (off_t at = 0;;) {
        ssize_t n = ::pread(in, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (int e = write_all(out, {buf.data(), static_cast<std::size_t>(n)})) return e;
        at += n;
    }
}

}  // namespace

spool_engine::capture_state::~capture_state() {
    if (fd >= 0) ::close(fd);
}

std::shared_ptr<spool_engine::capture_state> spool_engine::take_capture(std::uint64_t id, bool remove) {
    lock lk(mu_);
    auto it = captures_.find(id);
    if (it == captures_.end()) return nullptr;
    auto c = it->second;
    if (remove) captures_.erase(it);
    return c;
}

std::uint16_t spool_engine::capture_open(const origin& o, std::uint64_t& capture) {
    if (!store_) return err_spool_control;
    if (!valid_origin(o)) return err_invalid_parameter;
    lock lk(mu_);
    try {
        if (!printer(o.lpt)) return err_not_mounted;
        auto c = std::make_shared<capture_state>();
        c->from = o;
        spool_file fresh;
        bool named = false;
        if (auto t = store_->initiated_file(o.node, o.user, o.lpt)) {
            c->target = t->id;
            fresh.name = free_name(store_->names_of(o.user), part_name, 9999999);
            named = true;
        } else if (auto tpl = store_->find_template(o.node, o.user, o.lpt)) {
            fresh.flags = tpl->flags;
            fresh.days = tpl->days;
            fresh.text = tpl->text;
            fresh.test_count = tpl->test_count;
            // The template's name unless that file is still in use.
            if (!tpl->name.empty()) {
                auto old = store_->file_named(o.user, tpl->name);
                named = !old || (!old->open && !store_->job_of_file(old->id));
                if (named) fresh.name = tpl->name;
            }
        }
        fresh.automatic = true;
        // Nothing is promised yet: the row reaches the disk with the capture's end.
        sql_relaxed soon(store_->db());
        if (std::uint16_t e = open_spool_file(o, fresh, named)) return e;
        int fd = open_data(fresh, O_WRONLY | O_APPEND);
        if (fd < 0) {
            remove_spool_file(fresh);
            say(4, "capture of " + who(o) + ": cannot open its spool file: " + platform::error_text(-fd));
            return err_spool_control;
        }
        c->file = fresh;
        c->fd = fd;
        capture = next_capture_++;
        captures_[capture] = c;
        return 0;
    } catch (const std::exception& e) {
        return state_failed(e);
    }
}

void spool_engine::discard_capture(capture_state& c, int err) {
    c.failed = err == ENOSPC || err == EDQUOT ? err_no_space : err_spool_control;
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
    lock lk(mu_);
    bool full = c.failed == err_no_space;
    if (!full || !out_of_room_)
        say(4, "capture of " + who(c.from) + " cannot be stored in " + cfg_.spool_dir + ": " + platform::error_text(err) +
                   "; discarded whole" + (full ? " (said once until a capture is stored again)" : ""));
    out_of_room_ = out_of_room_ || full;
    // The data first: it is what frees the disk the row's removal may need.
    folder_->remove_data(user_directory(c.file.owner), fcb_to_host(c.file.name));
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

std::uint16_t spool_engine::end_into_target(capture_state& c, lock&) {
    auto target = store_->file(c.target);
    spool_file own = c.file;
    if (!target || !target->open || target->automatic) {
        // Terminated meanwhile: the capture is a print of its own.
        return close_spool_file(own, false);
    }
    int in = open_data(own, O_RDONLY);
    int out = open_data(*target, O_WRONLY | O_APPEND);
    int e = in < 0 ? -in : out < 0 ? -out : 0;
    struct stat st {};
    bool measured = e == 0 && ::fstat(out, &st) == 0;
    if (e == 0 && !measured) e = errno;
    if (e == 0) e = copy_all(in, out);
    if (e == 0) e = sync_fd(out);
    // Nothing of a capture that could not go in whole stays in the initiated file.
    if (e != 0 && measured && ::ftruncate(out, st.st_size) == 0) ::fsync(out);
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    remove_spool_file(own);
    if (e != 0) {
        say(4, "capture of " + who(c.from) + " cannot be added to " + fcb_to_host(target->name) + ": " +
                   platform::error_text(e) + "; discarded whole");
        return e == ENOSPC || e == EDQUOT ? err_no_space : err_spool_control;
    }
    return 0;
}

std::uint16_t spool_engine::capture_end(std::uint64_t capture) {
    auto c = take_capture(capture, true);
    if (!c) return err_spool_control;
    std::lock_guard cl(c->mu);
    if (c->failed) return c->failed;
    // On disk before the program is told its print is safe, and without the engine's lock.
    int e = sync_fd(c->fd);
    if (e == 0) e = folder_->sync_user_dir(user_directory(c->file.owner));
    if (e != 0) {
        discard_capture(*c, e);
        return c->failed;
    }
    ::close(c->fd);
    c->fd = -1;
    lock lk(mu_);
    try {
        std::uint16_t w = c->target ? end_into_target(*c, lk) : close_spool_file(c->file, false);
        if (w == 0) out_of_room_ = false;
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

void spool_engine::keep_cut(spool_file f, const std::string& why) {
    f.size = folder_->data_size(user_directory(f.owner), fcb_to_host(f.name));
    if (f.size == 0) {
        remove_spool_file(f);
        return;
    }
    // A part of an initiated file is shown under a name of the usual kind when one is free:
    // linked there first, so that either name the row holds has its data.
    std::string was;
    if (!f.name.empty() && f.name[0] == part_mark) {
        std::string to = free_name(store_->names_of(f.owner), default_name, default_name_count);
        if (!to.empty() &&
            folder_->link_data(user_directory(f.owner), fcb_to_host(f.name), fcb_to_host(to)) == 0) {
            was = f.name;
            f.name = to;
        }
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
    if (!was.empty()) folder_->remove_data(user_directory(f.owner), fcb_to_host(was));
    say(5, "capture of " + f.owner + " at " + f.origin_node + " on LPT" + std::to_string(f.lpt) + " cut off after " +
               std::to_string(f.size) + " bytes (" + why + "); kept unprinted as " + fcb_to_host(f.name));
}

void spool_engine::capture_cut(std::uint64_t capture) {
    auto c = take_capture(capture, true);
    if (!c) return;
    std::lock_guard cl(c->mu);
    if (c->failed) return;
    sync_fd(c->fd);
    ::close(c->fd);
    c->fd = -1;
    lock lk(mu_);
    try {
        keep_cut(c->file, "its link broke before its end came");
    } catch (const std::exception& e) {
        state_failed(e);
    }
}

}  // namespace velna::spool
