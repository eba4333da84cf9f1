#include "velna/security/login_table.h"

namespace velna {

bool login_table::lapsed(const entry& e, std::uint8_t logoff_minutes, clock::time_point now) {
    if (logoff_minutes == 0) return false;
    if (logoff_minutes == 255) return true;
    return now - e.last_at >= std::chrono::minutes(logoff_minutes);
}

void login_table::request(const std::string& node, const std::string& user, std::uint8_t logoff_minutes,
                          const std::string& stamp, clock::time_point now) {
    std::lock_guard g(mu_);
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

}  // namespace velna
