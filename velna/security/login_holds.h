// Failed logins per source and user, held off the way current servers hold off guessing: after
// five failed logins of one user from one source within a minute, that user's logins from that
// source are refused without their password being looked at, for 10 s; each further failure
// once a hold-off has ended doubles it, up to 10 min. A login that passes ends the count. Other
// users and other sources are not touched. A source is a pinned peer's proven node ID, or a
// claimed node ID with its address (login_source).
//
// The table is bounded: a record lapses a minute after its last failure, or ten minutes after
// its last hold-off ended; a source keeps at most 32 users and the table 4096 records. A source
// whose 32 users are all held off is guessing names: its other users are held off with them
// until one of its records frees. It keeps its own lock.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace velna {

class login_holds {
  public:
    using clock = std::chrono::steady_clock;
    static constexpr std::size_t failures_to_hold = 5;
    static constexpr clock::duration window = std::chrono::minutes(1);
    static constexpr clock::duration first_hold = std::chrono::seconds(10);
    static constexpr clock::duration longest_hold = std::chrono::minutes(10);
    static constexpr std::size_t users_per_source = 32;
    static constexpr std::size_t most_records = 4096;

    // The whole seconds left (rounded up) of a hold-off on user's logins from source; 0 when
    // they are not held off.
    long held_off(const std::string& source, const std::string& user,
                  clock::time_point now = clock::now());

    struct hold {
        std::size_t failures = 0;  // since the count began
        clock::duration over{};    // from the first of them to the last
        clock::duration length{};  // of the hold-off they begin
    };
    // A login of user from source refused for its password, while not held off. The hold-off it
    // begins, if it begins one.
    std::optional<hold> failed(const std::string& source, const std::string& user,
                               clock::time_point now = clock::now());
    // A login of user from source that passed: the failed ones counted before it (0 for none),
    // which are forgotten.
    std::size_t passed(const std::string& source, const std::string& user,
                       clock::time_point now = clock::now());

    // Records kept now.
    std::size_t size() const;

  private:
    struct record {
        std::array<clock::time_point, failures_to_hold> recent{};  // the last failures, a ring
        std::size_t failures = 0;
        clock::time_point first{}, last{};
        clock::duration hold{};  // the last hold-off's length; zero before any
        clock::time_point held_until{};
        bool held(clock::time_point now) const { return held_until > now; }
        clock::time_point lapses() const {
            return hold.count() ? held_until + longest_hold : last + window;
        }
    };
    using key = std::pair<std::string, std::string>;  // source, user
    using table = std::map<key, record>;

    // The rest of this holds mu_.
    void sweep(clock::time_point now);
    bool make_room(const std::string& source, clock::time_point now);
    std::pair<table::iterator, table::iterator> of_source(const std::string& source);
    static long seconds_left(clock::time_point until, clock::time_point now);

    mutable std::mutex mu_;  // guards records_ and swept_
    table records_;
    clock::time_point swept_{};
};

}  // namespace velna
