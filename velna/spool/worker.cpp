// One print worker per printer: takes the first job in print order that may print, writes
// it to the printer sink block by block with the engine unlocked, and records the outcome.
// A printer that fails keeps its job at the head, says so once, and is tried again after a
// delay that grows; an abort or a stop makes the sink give up at once.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/printer_sink.h"
#include "platform/error_text.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"

namespace velna::spool {

namespace {

constexpr auto idle_check = std::chrono::seconds(30);
constexpr auto state_retry = std::chrono::seconds(1);
// Read and written in large pieces; an abort or a stop is looked at between them, and the
// block reached names the last block of the piece being written, so no byte of the job goes
// to the printer past the block an abort answers.
constexpr std::size_t piece_size = 256 * 1024;

bool wants_answer(std::uint8_t flags) { return (flags & 0x02) != 0; }
bool wants_start(std::uint8_t flags) { return (flags & 0x01) != 0; }
bool wants_done(std::uint8_t flags) { return (flags & 0x04) != 0; }

// The job's bytes from a spool file's data or a non-spooled file, read in blocks.
class data_source {
public:
    explicit data_source(const job_output& out) : file_(out.data.get()) {
        if (file_ || out.dos_path.empty()) return;
        dos_ = std::make_unique<platform::dos_services>(share_drives(out.shares, out.clock));
        handle_ = dos_->open(out.dos_path, 0);
    }
    ~data_source() {
        if (dos_ && handle_ >= 0) dos_->close(handle_);
    }
    bool ok() const { return file_ || handle_ >= 0; }
    long read(std::uint64_t offset, void* buf, std::size_t n) {
        if (file_) return file_->read_at(offset, buf, n);
        if (dos_->seek(handle_, static_cast<long>(offset), 0) < 0) return -1;
        return dos_->read(handle_, buf, n);
    }

private:
    data_reader* file_;
    std::unique_ptr<platform::dos_services> dos_;
    int handle_ = -1;
};

// Writes what it is given, cut off after limit bytes when there is one; handed says whether
// the printer took any of it.
class limited_sink {
public:
  limited_sink(platform::printer_sink& sink, std::optional<std::uint64_t> limit, bool& handed)
      : sink_(sink), limit_(limit), handed_(handed) {}
  bool full() const { return limit_ && written_ >= *limit_; }
  bool write(const char* p, std::size_t n) {
      if (limit_) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *limit_ - written_));
      if (n == 0) return true;
      long w = sink_.write(p, n);
      if (w > 0) handed_ = true;
      if (w < 0 || static_cast<std::size_t>(w) != n) return false;
      written_ += n;
      return true;
    }

private:
    platform::printer_sink& sink_;
    std::optional<std::uint64_t> limit_;
    bool& handed_;
    std::uint64_t written_ = 0;
};

std::string seconds_text(std::chrono::milliseconds d) {
    return std::to_string((d.count() + 999) / 1000) + " s";
}

}  // namespace

std::optional<job> spool_engine::next_job(int lpt) {
    VN_HOLDS(mu_);
    for (auto& j : store_->jobs_on(lpt))
        if (j.state == job_state::waiting || j.state == job_state::test) return j;
    return std::nullopt;
}

bool spool_engine::plan_output(const job& j, job_output& out, std::string& missing) {
    VN_HOLDS(mu_);
    out = job_output{};
    out.job = j.id;
    out.begun_at = j.begun_at;
    out.begun_on = j.begun_on;
    if (j.file_id == 0) {
        out.dos_path = j.path;
        out.shares = cfg_.shares;
        out.clock = cfg_.clock;
        return true;
    }
    auto f = store_->file(j.file_id);
    if (!f) return false;
    if (f->flags & spool_flags::id_page) out.head = id_page(f->owner, f->name, f->origin_node, f->text);
    out.head += printed_text(f->text);
    // Its data files as they are now; one that has gone since it was queued leaves the job torn.
    std::vector<data_reader::piece> pieces;
    for (auto& name : data_names(*f)) {
        data_reader::piece p{std::move(name)};
        int e = folder_->measure_data(user_directory(f->owner), p.name, p.size);
        if (e == 0) pieces.push_back(std::move(p));
        else if (e == ENOENT && missing.empty())
            missing = user_directory(f->owner) + "/" + p.name;
        else if (e != ENOENT && !out.data_error) out.data_error = e;
    }
    if (!pieces.empty())
        out.data = std::make_unique<data_reader>(*folder_, user_directory(f->owner), std::move(pieces));
    out.data_from = static_cast<std::uint64_t>(j.start_block) * block_size;
    out.form_feed = !(f->flags & spool_flags::no_form_feed);
    if (j.state == job_state::test) out.test_bytes = static_cast<std::uint64_t>(j.test_count);
    return true;
}

void spool_engine::lose_job(const job& j, const std::string& missing) {
    VN_HOLDS(mu_);
    std::optional<spool_file> f;
    if (j.file_id) f = store_->file(j.file_id);
    sql_transaction t(store_->db());
    store_->delete_job(j.id);
    if (f) add_notice(*f, j, notice_lost, false);
    t.commit();
    std::string what = f ? fcb_to_host(f->name) + " of " + f->owner + " from " + f->origin_node
                         : "the non-spooled file " + j.path;
    say(4, "job " + std::to_string(j.id) + " on LPT" + std::to_string(j.lpt) + " (" + what +
               ") is lost: " +
               (f ? "its spool data " + missing + " is gone from " + cfg_.spool_dir
                  : "it is gone from its share") +
               "; nothing printed, the job taken off the queue" +
               (f ? ", its node told, the file kept stored" : ""));
}

std::optional<std::string> spool_engine::begin_job(printer_state& p, const job_output& out) {
    VN_FREE_OF(mu_);
    // A printer file is measured, and taken back to where a cut copy began, without the lock.
    // Only the same printer holds what a cut print left.
    const bool cut_here = out.begun_at && out.begun_on == p.sink;
    std::string file = p.sink.starts_with("file:") ? p.sink.substr(5) : std::string();
    std::int64_t at = -1, taken = 0;
    struct stat st {};
    if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        at = st.st_size;
        if (cut_here && *out.begun_at >= 0 && at > *out.begun_at &&
            ::truncate(file.c_str(), *out.begun_at) == 0) {
            taken = at - *out.begun_at;
            at = *out.begun_at;
        }
    } else if (!file.empty() && errno == ENOENT) {
        at = 0;
    }
    // Elsewhere what was printed stays: the print again begins on a page of its own.
    bool new_page = cut_here && *out.begun_at < 0;
    engine_lock lk(*this, false);
    try {
        auto j = store_->find_job(out.job);
        if (!j) return std::nullopt;
        if (taken)
            say(5, "job " + std::to_string(out.job) +
                       " prints again: the copy cut off at the printer (" + std::to_string(taken) +
                       " bytes) taken back from " + file);
        else if (new_page)
            say(5, "job " + std::to_string(out.job) +
                       " prints again, from a new page after the copy cut off at the printer");
        if (!out.test_bytes) {
            sql_relaxed soon(store_->db());
            j->begun_at = at;
            j->begun_on = p.sink;
            store_->save_job(*j);
            soon.end();
        }
    } catch (const std::exception& e) {
        // The print goes on: at worst a cut copy is not taken back later.
        state_failed(e);
    }
    return std::string(new_page ? "\x0C" : "");
}

void spool_engine::add_notice(const spool_file& f, const job& j, int kind, bool answered) {
    VN_HOLDS(mu_);
    stored_notice n;
    n.node = f.origin_node;
    n.job = j.id;
    n.kind = kind;
    n.user = f.owner;
    n.name = fcb_to_text(f.name);
    n.lpt = j.lpt;
    n.when = now_text();
    n.answered = answered;
    store_->add_notice(n);
}

spool_engine::print_result spool_engine::print(printer_state& p, const job_output& out,
                                               std::string& why, bool& handed) {
    VN_FREE_OF(mu_);
    handed = false;
    // Out of descriptors, or a refusal of the disk: the job stays queued and is tried again.
    if (out.data_error) {
        why = std::string("the spool file cannot be opened: ") + platform::error_text(out.data_error);
        return print_result::failed;
    }
    // A file that has gone since it was queued is lost, never printed.
    data_source src(out);
    if (!src.ok()) {
        why = out.dos_path;
        return print_result::lost;
    }
    auto lead = begin_job(p, out);
    if (!lead) return print_result::aborted;
    int error = 0;
    platform::printer_limits limits{cfg_.printer_timeout, &p.interrupt};
    auto sink = platform::open_printer(p.sink, error, &why, limits);
    if (!sink) return print_result::failed;
    if (!lead->empty() &&
        sink->write(lead->data(), lead->size()) != static_cast<long>(lead->size())) {
        why = sink->failure().empty() ? "the printer failed" : sink->failure();
        sink->cancel();
        return print_result::failed;
    }
    handed = !lead->empty();
    limited_sink to(*sink, out.test_bytes, handed);
    // A job cut short is printed again whole (or not at all): a printer that keeps jobs drops
    // the part it has, a command is ended before it takes the part for the whole.
    auto cut = [&](print_result r) {
        if (r == print_result::failed) {
            if (stopping_) r = print_result::stopped;
            else if (p.abort) r = print_result::aborted;
            else why = sink->failure().empty() ? "the printer failed" : sink->failure();
        }
        sink->cancel();
        return r;
    };
    if (!to.write(out.head.data(), out.head.size())) return cut(print_result::failed);
    std::vector<char> buf(piece_size);
    std::uint64_t at = out.data_from;
    while (!to.full()) {
        if (stopping_) return cut(print_result::stopped);
        if (p.abort) return cut(print_result::aborted);
        long n = src.read(at, buf.data(), buf.size());
        if (n < 0) {
            why = "the spool file cannot be read";
            sink->cancel();
            return print_result::failed;
        }
        if (n == 0) break;
        p.block = static_cast<std::uint32_t>((at + static_cast<std::uint64_t>(n) - 1) / block_size);
        if (!to.write(buf.data(), static_cast<std::size_t>(n))) return cut(print_result::failed);
        at += static_cast<std::uint64_t>(n);
        reached("piece printed");
    }
    if (p.abort) return cut(print_result::aborted);
    if ((out.form_feed || out.test_bytes) && sink->write("\x0C", 1) != 1) return cut(print_result::failed);
    if (sink->close() == 0) return print_result::done;
    if (stopping_) return print_result::stopped;
    if (p.abort) return print_result::aborted;
    why = sink->failure().empty() ? "the printer failed at the end of the job" : sink->failure();
    return print_result::failed;
}

void spool_engine::finish_job(const job& j, bool test) {
    VN_HOLDS(mu_);
    auto now = store_->find_job(j.id);
    if (!now) return;
    if (test) {
        now->state = job_state::held;
        store_->save_job(*now);
        return;
    }
    // A finish lost with the power prints the job once more; it never loses one.
    sql_relaxed soon(store_->db());
    sql_transaction t(store_->db());
    store_->delete_job(j.id);
    if (j.file_id) {
        if (auto f = store_->file(j.file_id)) {
            f->printed = now_text();
            store_->save_file(*f);
            if (wants_done(f->flags)) add_notice(*f, j, notice_done, false);
        }
    }
    t.commit();
    soon.end();
    state_works();
}

void spool_engine::printer_failed(printer_state& p, const job& j, const std::string& why) {
    VN_HOLDS(mu_);
    bool news = p.state != condition::failing || p.error != why || p.failed_job != j.id;
    p.retry = p.state == condition::failing ? std::min(p.retry * 2, cfg_.last_retry) : cfg_.first_retry;
    if (news) p.since = now_text();
    p.state = condition::failing;
    p.failed_job = j.id;
    p.error = why;
    p.next_try = std::chrono::steady_clock::now() + p.retry;
    if (news)
        say(4, "printer LPT" + std::to_string(p.lpt) + " (" + p.sink + ") failed on job " + std::to_string(j.id) +
                   ": " + why + "; the job stays queued and is tried again in " + seconds_text(p.retry) +
                   ", then less and less often");
}

void spool_engine::printer_works(printer_state& p) {
    VN_HOLDS(mu_);
    if (p.state == condition::failing)
        say(5, "printer LPT" + std::to_string(p.lpt) + " (" + p.sink + ") prints again");
    p.state = condition::idle;
    p.failed_job = 0;
    p.error.clear();
    p.since.clear();
    p.retry = std::chrono::milliseconds(0);
}

void spool_engine::run_worker(printer_state& p) {
    engine_lock lk(*this);
    auto stopped = [&] { return stopping_.load(); };
    while (!stopping_) {
        // A failing printer rests until its next try; only a stop cuts the rest short.
        if (p.state == condition::failing && lk.wait_until(p.next_try, stopped)) break;
        std::optional<job> next;
        try {
            next = next_job(p.lpt);
        } catch (const std::exception& e) {
            state_failed(e);
            lk.wait_for(state_retry, stopped);
            continue;
        }
        if (!next) {
            // Nothing left that could fail.
            if (p.state == condition::failing) printer_works(p);
            // Every wake from now on counts, the ones while the lock is let go before the wait too.
            std::uint64_t seen = wakes_;
            lk.wait_for(idle_check, [&] { return stopping_ || wakes_ != seen; });
            if (!stopping_) {
                try {
                    purge();
                } catch (const std::exception& e) {
                    state_failed(e);
                }
            }
            continue;
        }
        job j = *next;
        bool test = j.state == job_state::test;
        job_output out;
        try {
            std::optional<spool_file> f;
            if (j.file_id) f = store_->file(j.file_id);
            std::string missing;
            if (!plan_output(j, out, missing)) {
                store_->delete_job(j.id);
                continue;
            }
            if (!missing.empty()) {
                lose_job(j, missing);
                continue;
            }
            if (!test) {
                sql_relaxed soon(store_->db());
                sql_transaction t(store_->db());
                if (f && !j.started && wants_answer(f->flags) && !j.answered) {
                    // The origin must answer before a sheet is printed.
                    j.started = true;
                    j.state = job_state::answer;
                    store_->save_job(j);
                    add_notice(*f, j, notice_answer, false);
                    t.commit();
                    soon.end();
                    continue;
                }
                if (f && !j.started && wants_start(f->flags)) add_notice(*f, j, notice_start, false);
                j.started = true;
                j.state = job_state::printing;
                store_->save_job(j);
                t.commit();
                soon.end();
            }
        } catch (const std::exception& e) {
            state_failed(e);
            lk.wait_for(state_retry, stopped);
            continue;
        }
        p.current = j.id;
        p.abort = false;
        p.interrupt = stopping_.load();
        p.block = j.start_block;
        lk.unlock();
        std::string why;
        bool handed = false;
        print_result result = print(p, out, why, handed);
        lk.lock();
        bool aborted = p.abort.exchange(false) || result == print_result::aborted;
        p.interrupt = false;
        p.current = 0;
        wake();
        if (result == print_result::stopped) break;
        // The abort took the job off the queue already.
        if (aborted) continue;
        try {
            if (result == print_result::lost) {
                lose_job(j, why);
                continue;
            }
            if (result == print_result::failed) {
                if (auto now = store_->find_job(j.id); now && !test) {
                    now->state = job_state::waiting;
                    // Nothing of it reached the printer: nothing to take back or end a page of.
                    if (!handed) now->begun_at.reset();
                    store_->save_job(*now);
                }
                printer_failed(p, j, why);
                continue;
            }
            printer_works(p);
            finish_job(j, test);
            purge();
        } catch (const std::exception& e) {
            state_failed(e);
        }
    }
}

}  // namespace velna::spool
