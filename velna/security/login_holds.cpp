#include "velna/security/login_holds.h"

#include <algorithm>

namespace velna {

namespace {

// Lapsed records are swept out at most this often, and whenever room is wanted.
constexpr auto sweep_interval = std::chrono::seconds(1);

}  // namespace

long login_holds::seconds_left(clock::time_point until, clock::time_point now) {
    auto left = std::chrono::ceil<std::chrono::seconds>(until - now).count();
    return std::max<long>(left, 1);
}

std::pair<login_holds::table::iterator, login_holds::table::iterator> login_holds::of_source(
    const std::string& source) {
    auto first = records_.lower_bound({source, std::string()});
    auto end = first;
    while (end != records_.end() && end->first.first == source) ++end;
    return {first, end};
}

long login_holds::held_off(const std::string& source, const std::string& user,
                           clock::time_point now) {
    std::lock_guard g(mu_);
    if (now - swept_ >= sweep_interval) sweep(now);
    if (auto it = records_.find({source, user}); it != records_.end())
        return it->second.held(now) ? seconds_left(it->second.held_until, now) : 0;
    // A source that has every user it may have held off is trying names.
    auto [first, end] = of_source(source);
    std::size_t held = 0;
    clock::time_point soonest = clock::time_point::max();
    for (auto it = first; it != end; ++it) {
        if (!it->second.held(now)) return 0;
        ++held;
        soonest = std::min(soonest, it->second.held_until);
    }
    return held >= users_per_source ? seconds_left(soonest, now) : 0;
}

std::optional<login_holds::hold> login_holds::failed(const std::string& source,
                                                     const std::string& user,
                                                     clock::time_point now) {
    std::lock_guard g(mu_);
    auto it = records_.find({source, user});
    if (it != records_.end() && it->second.lapses() <= now) it->second = record{};
    if (it == records_.end()) {
        if (!make_room(source, now)) return std::nullopt;
        it = records_.try_emplace({source, user}).first;
    }
    record& r = it->second;
    if (r.held(now)) return std::nullopt;  // its password was not looked at
    if (r.failures == 0) r.first = now;
    r.recent[r.failures % failures_to_hold] = now;
    ++r.failures;
    r.last = now;
    if (r.hold.count()) {
        r.hold = std::min(r.hold * 2, longest_hold);
    } else {
        // Once the ring is full, the slot written next holds the oldest of the last few.
        const auto& oldest = r.recent[r.failures % failures_to_hold];
        if (r.failures < failures_to_hold || now - oldest > window) return std::nullopt;
        r.hold = first_hold;
    }
    r.held_until = now + r.hold;
    return hold{r.failures, now - r.first, r.hold};
}

std::size_t login_holds::passed(const std::string& source, const std::string& user,
                                clock::time_point now) {
    std::lock_guard g(mu_);
    auto it = records_.find({source, user});
    if (it == records_.end()) return 0;
    std::size_t n = it->second.lapses() <= now ? 0 : it->second.failures;
    records_.erase(it);
    return n;
}

std::size_t login_holds::size() const {
    std::lock_guard g(mu_);
    return records_.size();
}

void login_holds::sweep(clock::time_point now) {
    swept_ = now;
    std::erase_if(records_, [&](const auto& kv) { return kv.second.lapses() <= now; });
}

// Room for one more record of source: false when the source has every user it may have held
// off. Otherwise the record least worth keeping gives way when the source or the table is full:
// one never held off before one whose hold-off has ended, the oldest failure first; a hold-off
// under way only when the whole table holds nothing else.
bool login_holds::make_room(const std::string& source, clock::time_point now) {
    auto worse = [&](const record& a, const record& b) {
        if (a.held(now) != b.held(now)) return !a.held(now);
        if (a.held(now)) return a.held_until < b.held_until;
        if ((a.hold.count() == 0) != (b.hold.count() == 0)) return a.hold.count() == 0;
        return a.last < b.last;
    };
    auto least_worth = [&](table::iterator first, table::iterator end) {
        auto victim = end;
        for (auto it = first; it != end; ++it)
            if (victim == end || worse(it->second, victim->second)) victim = it;
        return victim;
    };
    auto [first, end] = of_source(source);
    if (static_cast<std::size_t>(std::distance(first, end)) >= users_per_source) {
        sweep(now);
        std::tie(first, end) = of_source(source);
        if (static_cast<std::size_t>(std::distance(first, end)) >= users_per_source) {
            auto victim = least_worth(first, end);
            if (victim->second.held(now)) return false;
            records_.erase(victim);
        }
    }
    if (records_.size() >= most_records) {
        sweep(now);
        if (records_.size() >= most_records)
            records_.erase(least_worth(records_.begin(), records_.end()));
    }
    return true;
}

}  // namespace velna
