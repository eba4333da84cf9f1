// This node's user's password at a superstation, from the file [logins] names: its first line
// without the line end. Never logged, never shown; sent only inside a proven peer channel.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dos/clock.h"
#include "velna/base/file_mark.h"

namespace velna {

// Wiped when it goes.
struct login_password {
    std::string text;  // at most 8 printable characters; empty: none
    login_password() = default;
    login_password(const login_password& o) = default;
    login_password& operator=(const login_password& o);
    ~login_password();
};

// The file must be a regular file that neither group nor others can read. error names key.
bool load_login_password(const std::string& path, const std::string& key, login_password& out,
                         std::string& error);

// The passwords of [logins], by superstation: read at start, again on SIGHUP and within a check
// interval of a file changing, so that the next login after a file is corrected uses it. A file
// that cannot be read again keeps the password read before, and the log says why. Every
// connection thread that logs in reads them; they keep their own lock.
class login_passwords {
  public:
    login_passwords() = default;
    ~login_passwords();  // ends the watch
    login_passwords(const login_passwords&) = delete;
    login_passwords& operator=(const login_passwords&) = delete;

    // At start, before any other use: each file of logins (superstation to path). False and
    // why, naming the key, when one cannot be read. Times are by clock, lines logged as node_id.
    bool load(const std::map<std::string, std::string>& logins, const std::string& node_id,
              const platform::dos_clock& clock, std::string& error);

    // The password to log in at superstation id with; empty when [logins] names none.
    login_password at(const std::string& id) const;
    // Where it came from, for velna check, never the password: "PATH, read 1989-01-05 10:00:00";
    // empty when [logins] names none.
    std::string source(const std::string& id) const;

    // Reads again each file that changed since it was last read, or every file when all. When a
    // password changed, calls what watch was given.
    void read_again(bool all) const;
    // Reads again every interval on a thread of its own until destroyed; changed runs after a
    // password changed (the node drops the connections it keeps, logged in with the old one).
    void watch(std::chrono::milliseconds interval, std::function<void()> changed);

  private:
    struct entry {
        std::string path;
        login_password password;
        std::string read_at;  // by the node's clock
        file_mark mark;       // the file as it was when last tried
    };

    std::string node_id_;
    const platform::dos_clock* clock_ = nullptr;
    std::function<void()> changed_;  // set before the node serves, then only called

    mutable std::mutex mu_;  // guards entries_ (set whole by load, then changed by read_again)
    mutable std::map<std::string, entry> entries_;
    mutable std::mutex reading_;  // one read again at a time; taken before mu_

    std::mutex watch_mu_;  // guards stopping_
    std::condition_variable watch_cv_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace velna
