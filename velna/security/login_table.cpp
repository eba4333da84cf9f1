#include "velna/security/login_table.h"

#include <algorithm>

namespace velna {

namespace {

// Lapsed logins are swept out at most this often as new ones come.
constexpr auto sweep_interval = std::chrono::minutes(1);

}  // namespace

bool login_table::lapsed(clock::time_point last, std::uint8_t logoff_minutes, clock::time_point now) {
    if (logoff_minutes == 0) return false;
    if (logoff_minutes == 255) return true;
    return now - last >= std::chrono::minutes(logoff_minutes);
}

bool login_table::lapsed(const entry& e, std::uint8_t logoff_minutes, clock::time_point now) {
    return lapsed(e.last_at, logoff_minutes, now);
}

void login_table::request(const std::string& node, const std::string& user, std::uint8_t logoff_minutes,
                          const std::string& stamp, clock::time_point now) {
    std::lock_guard g(mu_);
    if (!logins_.count({node, user})) make_room(logoff_minutes, now);
    auto [it, fresh] = logins_.try_emplace({node, user});
    entry& e = it->second;
    if (fresh || lapsed(e, logoff_minutes, now)) {
        e.node = node;
        e.user = user;
        e.since = stamp;
    }
    e.last = stamp;
    e.last_at = now;
}

void login_table::make_room(std::uint8_t logoff_minutes, clock::time_point now) {
    if (now - swept_ >= sweep_interval || logins_.size() >= most_logins) {
        swept_ = now;
        std::erase_if(logins_, [&](const auto& kv) { return lapsed(kv.second, logoff_minutes, now); });
    }
    if (logins_.size() < most_logins) return;
    auto idle = std::min_element(logins_.begin(), logins_.end(),
                                 [](const auto& a, const auto& b) { return a.second.last_at < b.second.last_at; });
    logins_.erase(idle);
}

void login_table::refused(const std::string& node, const std::string& user) {
    std::lock_guard g(mu_);
    logins_.erase({node, user});
}

std::vector<login_table::entry> login_table::current(std::uint8_t logoff_minutes, clock::time_point now) {
    std::lock_guard g(mu_);
    std::vector<entry> out;
    for (auto it = logins_.begin(); it != logins_.end();) {
        if (lapsed(it->second, logoff_minutes, now)) {
            it = logins_.erase(it);
            continue;
        }
        out.push_back(it->second);
        ++it;
    }
    return out;
}

std::size_t login_table::size() {
    std::lock_guard g(mu_);
    return logins_.size();
}

}  // namespace velna
