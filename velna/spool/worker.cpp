// One print worker per printer: takes the first job in print order that may print, writes
// it to the printer sink block by block with the engine unlocked, and records the outcome.
// A sink that fails leaves the job where it is and is tried again after a pause.
#include <algorithm>

#include "platform/dos/printer_sink.h"
#include "velna/spool/data_files.h"
#include "velna/spool/engine_impl.h"
#include "velna/spool/names.h"

namespace velna::spool {

namespace {

constexpr auto first_retry = std::chrono::milliseconds(200);
constexpr auto last_retry = std::chrono::seconds(1);
constexpr auto idle_check = std::chrono::seconds(30);
constexpr std::size_t read_ahead = 64 * 1024;

constexpr int notice_start = 1;
constexpr int notice_answer = 2;
constexpr int notice_done = 4;

bool wants_answer(std::uint8_t flags) { return (flags & 0x02) != 0; }
bool wants_start(std::uint8_t flags) { return (flags & 0x01) != 0; }
bool wants_done(std::uint8_t flags) { return (flags & 0x04) != 0; }

// The job's bytes from a spool data file or a non-spooled file, read in blocks.
class data_source {
public:
    explicit data_source(const job_output& out) {
        if (!out.data_path.empty()) {
            file_ = std::make_unique<data_reader>(out.data_path);
            return;
        }
        dos_ = std::make_unique<platform::dos_services>(share_drives(out.shares, out.clock));
        handle_ = dos_->open(out.dos_path, 0);
    }
    ~data_source() {
        if (dos_ && handle_ >= 0) dos_->close(handle_);
    }
    bool ok() const { return file_ ? file_->ok() : handle_ >= 0; }
    long read(std::uint64_t offset, void* buf, std::size_t n) {
        if (file_) return file_->read_at(offset, buf, n);
        if (dos_->seek(handle_, static_cast<long>(offset), 0) < 0) return -1;
        return dos_->read(handle_, buf, n);
    }

private:
    std::unique_ptr<data_reader> file_;
    std::unique_ptr<platform::dos_services> dos_;
    int handle_ = -1;
};

// Writes what it is given, cut off after limit bytes when there is one.
class limited_sink {
public:
    limited_sink(platform::printer_sink& sink, std::optional<std::uint64_t> limit)
        : sink_(sink), limit_(limit) {}
    bool full() const { return limit_ && written_ >= *limit_; }
    bool write(const char* p, std::size_t n) {
        if (limit_) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *limit_ - written_));
        if (n == 0) return true;
        long w = sink_.write(p, n);
        if (w < 0 || static_cast<std::size_t>(w) != n) return false;
        written_ += n;
        return true;
    }

private:
    platform::printer_sink& sink_;
    std::optional<std::uint64_t> limit_;
    std::uint64_t written_ = 0;
};

}  // namespace

std::optional<job> spool_engine::next_job(int lpt) {
    for (auto& j : store_->jobs_on(lpt))
        if (j.state == job_state::waiting || j.state == job_state::test) return j;
    return std::nullopt;
}

bool spool_engine::plan_output(const job& j, job_output& out) {
    out = job_output{};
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
    out.data_path = data_path(*f);
    out.data_from = static_cast<std::uint64_t>(j.start_block) * block_size;
    out.form_feed = !(f->flags & spool_flags::no_form_feed);
    if (j.state == job_state::test) out.test_bytes = static_cast<std::uint64_t>(j.test_count);
    return true;
}

void spool_engine::add_notice(const spool_file& f, const job& j, int kind, bool answered) {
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

spool_engine::print_result spool_engine::print(printer_state& p, const job_output& out) {
    // A file that has gone since it was queued has nothing left to print.
    data_source src(out);
    if (!src.ok()) return print_result::done;
    int error = 0;
    auto sink = platform::open_printer(p.sink, error);
    if (!sink) return print_result::failed;
    limited_sink to(*sink, out.test_bytes);
    // A job cut short is printed again whole (or not at all): a printer that keeps jobs drops
    // the part it has.
    auto cut = [&](print_result r) {
        sink->cancel();
        return r;
    };
    if (!to.write(out.head.data(), out.head.size())) return cut(print_result::failed);
    // Read ahead in large pieces; written a block at a time so that an abort or a stop
    // takes effect within one block.
    std::vector<char> buf(read_ahead);
    std::uint64_t at = out.data_from;
    while (!to.full()) {
        long n = src.read(at, buf.data(), buf.size());
        if (n < 0) return cut(print_result::failed);
        if (n == 0) break;
        for (long done = 0; done < n && !to.full();) {
            if (p.abort) return cut(print_result::aborted);
            if (stopping_) return cut(print_result::stopped);
            p.block = static_cast<std::uint32_t>(at / block_size);
            std::size_t piece = static_cast<std::size_t>(
                std::min<std::uint64_t>(block_size - at % block_size, static_cast<std::uint64_t>(n - done)));
            if (!to.write(buf.data() + done, piece)) return cut(print_result::failed);
            done += static_cast<long>(piece);
            at += piece;
        }
    }
    if (p.abort) return cut(print_result::aborted);
    if ((out.form_feed || out.test_bytes) && sink->write("\x0C", 1) != 1)
        return cut(print_result::failed);
    return sink->close() == 0 ? print_result::done : print_result::failed;
}

void spool_engine::finish_job(const job& j, bool test) {
    auto now = store_->find_job(j.id);
    if (!now) return;
    if (test) {
        now->state = job_state::held;
        store_->save_job(*now);
        return;
    }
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
}

void spool_engine::run_worker(printer_state& p) {
    lock lk(mu_);
    auto retry = first_retry;
    while (!stopping_) {
        std::optional<job> next;
        try {
            next = next_job(p.lpt);
        } catch (const std::exception&) {
            next.reset();
        }
        if (!next) {
            changed_.wait_for(lk, idle_check);
            if (!stopping_) {
                try {
                    purge();
                } catch (const std::exception&) {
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
            if (!plan_output(j, out)) {
                store_->delete_job(j.id);
                continue;
            }
            if (!test) {
                sql_transaction t(store_->db());
                if (f && !j.started && wants_answer(f->flags) && !j.answered) {
                    // The origin must answer before a sheet is printed.
                    j.started = true;
                    j.state = job_state::answer;
                    store_->save_job(j);
                    add_notice(*f, j, notice_answer, false);
                    t.commit();
                    continue;
                }
                if (f && !j.started && wants_start(f->flags)) add_notice(*f, j, notice_start, false);
                j.started = true;
                j.state = job_state::printing;
                store_->save_job(j);
                t.commit();
            }
        } catch (const std::exception&) {
            changed_.wait_for(lk, last_retry);
            continue;
        }
        p.current = j.id;
        p.abort = false;
        p.block = j.start_block;
        lk.unlock();
        print_result result = print(p, out);
        lk.lock();
        bool aborted = p.abort.exchange(false);
        if (aborted || result == print_result::aborted) {
            p.aborted_job = j.id;
            p.aborted_block = p.block;
        }
        p.current = 0;
        changed_.notify_all();
        if (aborted || result == print_result::aborted) continue;
        if (result == print_result::stopped) break;
        try {
            if (result == print_result::failed) {
                if (auto now = store_->find_job(j.id); now && !test) {
                    now->state = job_state::waiting;
                    store_->save_job(*now);
                }
                changed_.wait_for(lk, retry, [&] { return stopping_.load(); });
                retry = std::min<std::chrono::milliseconds>(retry * 2, last_retry);
                continue;
            }
            retry = first_retry;
            finish_job(j, test);
            purge();
        } catch (const std::exception&) {
        }
    }
}

}  // namespace velna::spool
