#include "velna/peer/login_password.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error_text.h"
#include "velna/base/clock_stamp.h"
#include "velna/base/log.h"

namespace velna {

namespace {

constexpr std::size_t password_limit = 8;

}  // namespace

login_password& login_password::operator=(const login_password& o) {
    if (this != &o) {
        sodium_memzero(text.data(), text.size());
        text = o.text;
    }
    return *this;
}

login_password::~login_password() { sodium_memzero(text.data(), text.size()); }

bool load_login_password(const std::string& path, const std::string& key, login_password& out,
                         std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return error = key + ": cannot read " + path + ": " + platform::error_text(errno), false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return error = key + ": " + path + " is not a file", false;
    }
    // Whoever reads it can log in as this node's user.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        ::close(fd);
        return error = key + ": " + path + " is readable by group or others; chmod go-rwx it", false;
    }
    // Only the first line counts; a little more is read to tell a long password from it.
    char buf[64];
    ssize_t n;
    do n = ::read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0) return error = key + ": cannot read " + path, false;
    std::string line(buf, static_cast<std::size_t>(n));
    sodium_memzero(buf, sizeof buf);
    line.resize(std::min(line.find('\n'), line.size()));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool printable = true;
    for (char c : line) printable = printable && c >= 0x20 && c < 0x7F;
    const char* wrong = line.size() > password_limit ? " holds a password longer than 8 characters"
                        : !printable                 ? " holds a password of other than printable ASCII characters"
                                                     : nullptr;
    if (wrong) {
        sodium_memzero(line.data(), line.size());
        return error = key + ": " + path + wrong, false;
    }
    sodium_memzero(out.text.data(), out.text.size());
    out.text = line;
    sodium_memzero(line.data(), line.size());
    return true;
}

login_passwords::~login_passwords() {
    {
        std::lock_guard g(watch_mu_);
        stopping_ = true;
    }
    watch_cv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

bool login_passwords::load(const std::map<std::string, std::string>& logins,
                           const std::string& node_id, const platform::dos_clock& clock,
                           std::string& error) {
    node_id_ = node_id;
    clock_ = &clock;
    std::map<std::string, entry> read;
    for (const auto& [id, path] : logins) {
        entry& e = read[id];
        e.path = path;
        e.mark = mark_of(path);
        if (!load_login_password(path, "logins." + id, e.password, error)) return false;
        e.read_at = clock_stamp(clock);
    }
    std::lock_guard g(mu_);
    entries_ = std::move(read);
    return true;
}

login_password login_passwords::at(const std::string& id) const {
    std::lock_guard g(mu_);
    auto it = entries_.find(id);
    return it == entries_.end() ? login_password{} : it->second.password;
}

std::string login_passwords::source(const std::string& id) const {
    std::lock_guard g(mu_);
    auto it = entries_.find(id);
    return it == entries_.end() ? std::string() : it->second.path + ", read " + it->second.read_at;
}

void login_passwords::read_again(bool all) const {
    std::lock_guard one(reading_);
    std::map<std::string, std::pair<std::string, file_mark>> due;  // id to its path and mark
    {
        std::lock_guard g(mu_);
        for (const auto& [id, e] : entries_) {
            file_mark now = mark_of(e.path);
            if (all || !(now == e.mark)) due[id] = {e.path, now};
        }
    }
    bool changed = false;
    for (const auto& [id, file] : due) {
        const auto& [path, mark] = file;
        login_password fresh;
        std::string error;
        // The file is read outside the lock: logins meanwhile use the password read before.
        bool read = load_login_password(path, "logins." + id, fresh, error);
        std::lock_guard g(mu_);
        entry& e = entries_.at(id);
        e.mark = mark;  // a file that cannot be read is tried again once it changes again
        if (!read) {
            log_warning(node_id_, error + "; the password read before stays in use");
            continue;
        }
        changed = changed || fresh.text != e.password.text;
        e.password = fresh;
        e.read_at = clock_stamp(*clock_);
        log_line(node_id_, "logins." + id + ": password read again from " + path);
    }
    if (changed && changed_) changed_();
}

void login_passwords::watch(std::chrono::milliseconds interval, std::function<void()> changed) {
    changed_ = std::move(changed);
    {
        std::lock_guard g(mu_);
        if (entries_.empty()) return;
    }
    watcher_ = std::thread([this, interval] {
        std::unique_lock lk(watch_mu_);
        while (!watch_cv_.wait_for(lk, interval, [this] { return stopping_; })) {
            lk.unlock();
            read_again(false);
            lk.lock();
        }
    });
}

}  // namespace velna
