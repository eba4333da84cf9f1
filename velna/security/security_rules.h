// A superstation's security file as velnad applies it: read at start, again on SIGHUP and
// within a check interval of the file changing on disk (VNSECU saving it, or its sort renaming
// a new file over it). A re-read that fails keeps the rules in force and logs why; a file that
// VNSECU still holds open is tried again at every check until it can be read.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dos/clock.h"
#include "security/rules/load_rules.h"
#include "security/rules/rule_set.h"
#include "velna/base/file_mark.h"

namespace velna {

class security_rules {
public:
    // The file the profile names. nullptr and why, naming the file, when it cannot be used:
    // missing, not a security file, torn or damaged. A file open for writing elsewhere is not
    // refused: until it can be read no login passes (20h).
    static std::unique_ptr<security_rules> open(const std::string& path, char first_share,
                                                const std::string& node_id, const platform::dos_clock& clock,
                                                std::string& error);
    ~security_rules();
    security_rules(const security_rules&) = delete;
    security_rules& operator=(const security_rules&) = delete;

    // The rules in force; nullptr while none could be read yet.
    std::shared_ptr<const security::rule_set> current() const;
    // The share a path without a drive is on, as the N request reads such a path.
    char first_share() const { return first_share_; }
    const std::string& path() const { return path_; }

    // Reads the file again now, changed or not (SIGHUP).
    void reload();
    // Reads it again when it changed since the last read, or is still waiting to be read.
    void check();
    // Checks every interval on a thread of its own until destroyed.
    void watch(std::chrono::milliseconds interval);

    // The file as it is now, read as the rules are but not put in force (velna check).
    security::loaded_rules read_on_disk() const;

    // "PATH, read yyyy-mm-dd hh:mm:ss: 2 password, 1 directory, 1 file records, logoff after 5
    // minutes", or why there are no rules yet.
    std::string summary() const;
    // The same in parts, for `velna status --json`.
    struct in_force {
        std::shared_ptr<const security::rule_set> rules;  // nullptr while none could be read
        std::string read_at;   // by the node's clock; "" before the first read
        bool waiting = false;  // changed, and held open by VNSECU: read again once it is closed
    };
    in_force state() const;

  private:
    struct file_state {
        file_mark mark;
        std::string real;  // where a link leads
        bool operator==(const file_state&) const = default;
    };
    enum class outcome { read, in_use, failed };

    security_rules(std::string path, char first_share, std::string node_id, const platform::dos_clock& clock);
    // One read of the file as mark found it; logs what came of it. why is a refusal's message.
    outcome read_now(const file_state& mark, std::string& why, bool at_start = false);
    file_state mark_now() const;

    const std::string path_;
    const char first_share_;
    const std::string node_id_;
    const platform::dos_clock& clock_;

    // Its locks, the outer first:
    //   reading_   one read of the file at a time: held across the read, the clock file's read
    //              and the log line that says what came of it.
    //   mu_        the rules in force and what the last read found (the four fields below it).
    //              Held only to copy or swap them, never across a read, a log line or the
    //              clock, so current() is answered at once however slow the disk or the log.
    //   watch_mu_  the watcher's stop (stopping_), which its wait sleeps on; taken alone.
    std::mutex reading_;
    mutable std::mutex mu_;
    std::shared_ptr<const security::rule_set> rules_;
    std::string read_at_;
    bool waiting_ = false;  // in use at the last try: try again at the next check
    file_state last_;       // the file as it was when last tried

    std::mutex watch_mu_;
    std::condition_variable watch_cv_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace velna
