// Opening the engine, recovery after a restart, and stopping it.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/link/velna_errors.h"
#include "velna/spool/engine_impl.h"

namespace velna::spool {

using namespace platform::velna_errors;

std::unique_ptr<engine> engine::open(const engine_config& cfg, std::string& error) {
    std::unique_ptr<store> st;
    auto held = std::make_unique<directory_lock>();
    if (!cfg.spool_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cfg.spool_dir, ec);
        if (ec) {
            error = "spool directory " + cfg.spool_dir + ": " + ec.message();
            return nullptr;
        }
        if (int e = held->take(cfg.spool_dir); e != 0) {
            error = "spool directory " + cfg.spool_dir +
                    (e == EWOULDBLOCK ? std::string(": in use by another engine") : ": " + std::string(std::strerror(e)));
            return nullptr;
        }
        st = store::open(cfg.spool_dir, error);
        if (!st) return nullptr;
    }
    auto e = std::make_unique<spool_engine>(cfg, std::move(held), std::move(st));
    try {
        e->start();
    } catch (const std::exception& ex) {
        error = "spool database " + cfg.spool_dir + "/spool.db: " + ex.what();
        return nullptr;
    }
    return e;
}

spool_engine::spool_engine(engine_config cfg, std::unique_ptr<directory_lock> held,
                           std::unique_ptr<store> st)
    : cfg_(std::move(cfg)), held_(std::move(held)), clock_(cfg_.clock), store_(std::move(st)) {}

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
        lock lk(mu_);
        // A job cut off at the printer prints again whole.
        for (auto& j : store_->all_jobs()) {
            if (j.state != job_state::printing) continue;
            j.state = job_state::waiting;
            store_->save_job(j);
        }
        // The connection that fed an automatic file did not survive: queue what arrived.
        for (auto& f : store_->open_files())
            if (f.automatic) close_spool_file(f, false);
        purge();
    }
    for (auto& [lpt, p] : printers_) {
        printer_state* ps = p.get();
        ps->thread = std::thread([this, ps] { run_worker(*ps); });
    }
}

void spool_engine::stop() {
    {
        lock lk(mu_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& [lpt, p] : printers_)
        if (p->thread.joinable()) p->thread.join();
}

spool_engine::printer_state* spool_engine::printer(int lpt) {
    auto it = printers_.find(lpt);
    return it == printers_.end() ? nullptr : it->second.get();
}

}  // namespace velna::spool
