// Opening the engine, recovery after a restart, and stopping it.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"
#include "platform/error_text.h"

namespace velna::spool {

using namespace platform::velna_errors;

namespace {

// Why the engine does not start beside spool data its database does not know.
std::string lost_database_refusal(const std::string& dir,
                                  const std::vector<std::pair<std::string, std::string>>& data) {
    std::string some;
    for (std::size_t i = 0; i < data.size() && i < 3; ++i)
        some += (i ? ", " : "") + data[i].first + "/" + data[i].second;
    if (data.size() > 3) some += ", ...";
    return "spool database " + dir + "/spool.db is missing or empty, but " + dir + " holds " +
           std::to_string(data.size()) + " spool data file" + (data.size() == 1 ? "" : "s") + " (" +
           some +
           ") whose spool files and jobs it would forget; start velnad with --adopt-spool to keep "
           "them as "
           "stored files of their users (nothing is queued), or move them away";
}

}  // namespace

std::unique_ptr<engine> engine::open(const engine_config& cfg, std::string& error) {
    std::unique_ptr<store> st;
    std::unique_ptr<spool_folder> folder;
    if (!cfg.spool_dir.empty()) {
        folder = spool_folder::open(cfg.spool_dir, error);
        if (!folder) return nullptr;
        if (int e = folder->take_lock(); e != 0) {
            error = "spool directory " + cfg.spool_dir +
                    (e == EWOULDBLOCK ? std::string(": in use by another engine") : ": " + std::string(platform::error_text(e)));
            return nullptr;
        }
        auto data = folder->data_files();
        if (!folder->check_database("spool.db", error)) return nullptr;
        bool blank = false;
        st = store::open(cfg.spool_dir, error, data.empty() || cfg.adopt_files, &blank);
        if (!st) {
            if (blank) error = lost_database_refusal(cfg.spool_dir, data);
            return nullptr;
        }
    }
    auto e = std::make_unique<spool_engine>(cfg, std::move(folder), std::move(st));
    try {
        e->start();
    } catch (const std::exception& ex) {
        error = "spool database " + cfg.spool_dir + "/spool.db: " + ex.what();
        return nullptr;
    }
    return e;
}

spool_engine::spool_engine(engine_config cfg, std::unique_ptr<spool_folder> folder, std::unique_ptr<store> st)
    : cfg_(std::move(cfg)), folder_(std::move(folder)), clock_(cfg_.clock), store_(std::move(st)) {
    // What the check compares the path with: a database deleted or replaced under a running
    // engine is written on unseen, and the next start finds it missing.
    struct stat db {};
    if (store_ && ::lstat((cfg_.spool_dir + "/spool.db").c_str(), &db) == 0)
        database_file_ = {static_cast<std::uint64_t>(db.st_dev),
                          static_cast<std::uint64_t>(db.st_ino)};
}

spool_engine::~spool_engine() { stop(); }

void spool_engine::start() {
    if (!store_) return;
    for (const auto& [lpt, sink] : cfg_.printers) {
        if (lpt < 1 || lpt > 3 || sink.empty()) continue;
        auto p = std::make_unique<printer_state>();
        p->lpt = lpt;
        p->sink = sink;
        printers_[lpt] = std::move(p);
    }
    {
        engine_lock lk(*this);
        // A job cut off at the printer prints again whole.
        for (auto& j : store_->all_jobs()) {
            if (j.state != job_state::printing) continue;
            j.state = job_state::waiting;
            store_->save_job(j);
        }
        // Captures whose end never came before the engine went: cut off, so never printed.
        for (auto& f : store_->open_files())
            if (f.automatic) keep_cut(f, "the superstation stopped before its end came");
        if (cfg_.adopt_files) adopt_data_files();
        purge();
    }
    for (auto& [lpt, p] : printers_) {
        printer_state* ps = p.get();
        ps->thread = std::thread([this, ps] { run_worker(*ps); });
    }
}

void spool_engine::stop() {
    {
        engine_lock lk(*this, false);
        stopping_ = true;
        for (auto& [lpt, p] : printers_) p->interrupt = true;
        wake();
    }
    for (auto& [lpt, p] : printers_)
        if (p->thread.joinable()) p->thread.join();
}

spool_engine::printer_state* spool_engine::printer(int lpt) {
    auto it = printers_.find(lpt);
    return it == printers_.end() ? nullptr : it->second.get();
}

void spool_engine::engine_lock::lock() {
    VN_FREE_OF(e_.mu_);
    std::string now = with_clock_ ? e_.read_clock() : std::string();
    lk_.lock();
    e_.now_ = std::move(now);
}

void spool_engine::engine_lock::unlock() {
    VN_HOLDS(e_.mu_);
    auto said = std::move(e_.said_);
    e_.said_.clear();
    lk_.unlock();
    if (e_.cfg_.log)
        for (const auto& [level, line] : said) e_.cfg_.log(level, line);
}

void spool_engine::say(int level, const std::string& line) {
    VN_HOLDS(mu_);
    said_.emplace_back(level, line);
}

void spool_engine::wake() {
    VN_HOLDS(mu_);
    ++wakes_;
    changed_.notify_all();
}

void spool_engine::reached(const std::string& point) {
    VN_FREE_OF(mu_);
    if (cfg_.test_point) cfg_.test_point(point);
}

std::uint16_t spool_engine::state_failed(const std::exception& e) {
    VN_HOLDS(mu_);
    auto* sql = dynamic_cast<const sql_error*>(&e);
    // A database that cannot grow refuses every change alike: one line while it lasts.
    std::string cause = sql && sql->full() ? "full"
                        : sql              ? std::to_string(sql->code()) + e.what()
                                           : e.what();
    if (repeats_.met("state\n" + cause))
        say(3, std::string("spool state: ") + e.what() +
                   (sql && sql->full() ? "; said once until a change is stored again" : ""));
    if (!sql) return err_internal;
    return sql->full() ? err_no_space : err_spool_control;
}

void spool_engine::state_works() {
    VN_HOLDS(mu_);
    repeats_.cleared_all("state\n", [&](const std::string& key, std::size_t n) {
        std::string cause = key.substr(6);
        if (cause == "full")
            say(5, "spool state: changes are stored again (" + std::to_string(n) +
                       " refused while the database could not grow)");
        else if (n > 1)
            say(5, "spool state: changes are stored again (the failure above met " +
                       std::to_string(n) + " times)");
    });
}

std::string spool_engine::health() {
    if (!store_) return "no spool directory";
    engine_lock lk(*this, false);
    try {
        return store_->health();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace velna::spool
