#include "velna/security/security_rules.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "security/rules/load_rules.h"
#include "velna/base/clock_stamp.h"
#include "velna/base/log.h"

namespace velna {

namespace {

std::string record_counts(const security::rule_set& r) {
    return std::to_string(r.passwords.size()) + " password, " + std::to_string(r.directories.size()) +
           " directory, " + std::to_string(r.files.size()) + " file records";
}

std::string logoff_text(std::uint8_t minutes) {
    if (minutes == 0) return "no logoff";
    if (minutes == 255) return "each request its own login";
    return "logoff after " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace

security_rules::security_rules(std::string path, char first_share, std::string node_id,
                               const platform::dos_clock& clock)
    : path_(std::move(path)), first_share_(first_share), node_id_(std::move(node_id)), clock_(clock) {}

security_rules::~security_rules() {
    {
        std::lock_guard g(watch_mu_);
        stopping_ = true;
    }
    watch_cv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

std::unique_ptr<security_rules> security_rules::open(const std::string& path, char first_share,
                                                     const std::string& node_id,
                                                     const platform::dos_clock& clock, std::string& error) {
    std::unique_ptr<security_rules> s(new security_rules(path, first_share, node_id, clock));
    if (s->read_now(s->mark_now(), error, true) == outcome::failed) return nullptr;
    return s;
}

std::shared_ptr<const security::rule_set> security_rules::current() const {
    std::lock_guard g(mu_);
    return rules_;
}

security_rules::file_state security_rules::mark_now() const {
    file_state m;
    // The DOS layer reads the file from its own folder, so a link is followed here, first.
    char real[PATH_MAX];
    if (::realpath(path_.c_str(), real) == nullptr) return m;
    m.real = real;
    m.mark = mark_of(m.real);
    return m;
}

security_rules::outcome security_rules::read_now(const file_state& mark, std::string& why,
                                                 bool at_start) {
    std::lock_guard one(reading_);
    security::loaded_rules loaded = security::load_rule_set(mark.real.empty() ? path_ : mark.real, first_share_);
    // The clock file is read, and the outcome logged, without mu_: current() never waits on them.
    const bool in_use = loaded.failure == security::load_failure::in_use;
    std::string said;
    if (loaded.ok()) {
        auto rules = std::make_shared<const security::rule_set>(std::move(loaded.rules));
        said = "security file " + path_ + " read: " + record_counts(*rules) + ", " +
               logoff_text(rules->header.defaults.logoff_timeout);
        std::string stamp = clock_stamp(clock_);
        {
            std::lock_guard g(mu_);
            last_ = mark;
            waiting_ = false;
            rules_ = std::move(rules);
            read_at_ = std::move(stamp);
        }
        log_line(node_id_, said);
        return outcome::read;
    }
    why = loaded.message;
    bool was_waiting = false, had_rules = false;
    {
        std::lock_guard g(mu_);
        was_waiting = waiting_;
        had_rules = rules_ != nullptr;
        last_ = mark;
        waiting_ = in_use;
    }
    const char* kept = had_rules ? "; the rules read before stay" : "; no login passes until it is read";
    if (in_use) {
        // VNSECU keeps its file open while it works on it: said once, tried at every check.
        if (!was_waiting) log_warning(node_id_, loaded.message + kept);
        return outcome::in_use;
    }
    // At start the refusal ends velnad, which says why itself.
    if (!at_start) log_warning(node_id_, loaded.message + kept);
    return outcome::failed;
}

security::loaded_rules security_rules::read_on_disk() const {
    file_state mark = mark_now();
    return security::load_rule_set(mark.real.empty() ? path_ : mark.real, first_share_);
}

void security_rules::reload() {
    std::string why;
    read_now(mark_now(), why);
}

void security_rules::check() {
    file_state mark = mark_now();
    {
        std::lock_guard g(mu_);
        if (!waiting_ && mark == last_) return;
    }
    std::string why;
    read_now(mark, why);
}

void security_rules::watch(std::chrono::milliseconds interval) {
    watcher_ = std::thread([this, interval] {
        std::unique_lock lk(watch_mu_);
        while (!watch_cv_.wait_for(lk, interval, [this] { return stopping_; })) {
            lk.unlock();
            check();
            lk.lock();
        }
    });
}

security_rules::in_force security_rules::state() const {
    std::lock_guard g(mu_);
    return {rules_, read_at_, waiting_};
}

std::string security_rules::summary() const {
    std::lock_guard g(mu_);
    if (!rules_) return path_ + ": not read yet (" + (waiting_ ? "in use" : "unreadable") + "), no login passes";
    std::string s = path_ + ", read " + read_at_ + ": " + record_counts(*rules_) + ", " +
                    logoff_text(rules_->header.defaults.logoff_timeout);
    if (waiting_) s += "; changed, in use, read again once it is closed";
    return s;
}

}  // namespace velna
