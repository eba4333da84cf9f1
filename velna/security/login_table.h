// Who is logged in at this superstation, from which node, since when and when they last asked
// (for `velna status`). A user without a password record passes with the default record's
// rights under any name, so a peer could make up names without end: logins that lapsed are
// swept out as new ones come, and beyond most_logins the one longest without a request goes.
// It keeps its own lock.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velna {

class login_table {
public:
    // The node's own clock (platform::dos_clock::instant): its minutes are what a logoff
    // time-out counts.
    using clock = std::chrono::system_clock;
    static constexpr std::size_t most_logins = 4096;
    struct entry {
        std::string node, user;
        std::string since, last;  // clock stamps of the node
        clock::time_point last_at;
    };

    // A request of user from node that its login let through, now (stamp: the node's clock).
    // A login that lapsed (logoff_minutes without a request; 255: after each request) begins
    // anew.
    void request(const std::string& node, const std::string& user, std::uint8_t logoff_minutes,
                 const std::string& stamp, clock::time_point now);
    // A login refused: the user is not logged in from that node any more.
    void refused(const std::string& node, const std::string& user);
    // The logins that have not lapsed, by node and user.
    std::vector<entry> current(std::uint8_t logoff_minutes, clock::time_point now);
    // Logins kept now, lapsed or not.
    std::size_t size();

    // Whether a login whose last request was at last has lapsed by now.
    static bool lapsed(clock::time_point last, std::uint8_t logoff_minutes, clock::time_point now);

private:
    static bool lapsed(const entry& e, std::uint8_t logoff_minutes, clock::time_point now);
    // Room for one more login. mu_ held.
    void make_room(std::uint8_t logoff_minutes, clock::time_point now);
    std::mutex mu_;  // guards logins_ and swept_
    std::map<std::pair<std::string, std::string>, entry> logins_;
    clock::time_point swept_{};
};

}  // namespace velna
