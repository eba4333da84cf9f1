// The spool engine of a superstation: spool files of (node, user, port), the print queue of
// each printer, the workers that print it, templates and notices. Its state is an SQLite
// database in the spool directory, the spool data files beside it, so a restart or a kill
// loses nothing it confirmed, and nothing cut off is ever printed as if whole. Every call is
// safe from any thread; none holds the engine's lock across a printer write, a disk sync, a
// copy of data, a log line or a read of the clock file, so each call is answered while the
// others work.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/clock.h"

namespace platform {
struct real_name;
}

namespace velna::spool {

// The jobs one printer's queue holds at most, the prints in progress that will be jobs counted.
inline constexpr std::size_t queue_places = 254;

// Who a request or printed data comes from, as the superstation sees it.
struct origin {
    std::string node;  // the origin node's ID, upper case, no trailing blanks
    std::string user;  // its user, upper case, no trailing blanks (1 to 8 characters)
    int lpt = 1;       // the printer port of this superstation it goes to, 1 to 3
};

// An origin whose node, user and port could be real.
inline bool valid_origin(const origin& o) {
    return !o.node.empty() && !o.user.empty() && o.user.size() <= 8 && o.lpt >= 1 && o.lpt <= 3;
}

struct engine_config {
    std::string node_id;                   // this superstation
    std::string spool_dir;                 // host directory: the database and USER/ folders
    std::map<int, std::string> printers;   // LPT 1..3 to a printer sink setting
    std::map<char, std::string> shares;    // drive letter to host directory, for N requests
    // Whether the N request's file may be opened for reading by the user of o: 0 or the error
    // word. It is asked with what the request's path (one without a drive is on the first
    // share) really names in the shares, and the file is then opened through that same
    // resolution. The superstation's security decides it; with none set, anyone may.
    std::function<std::uint16_t(const origin& o, const platform::real_name& name)>
        plain_file_access;
    // Where that file is opened instead, asked before plain_file_access: "" where it is, or the
    // DOS path the superstation sends it to (a private subdirectory); a refusal in refused.
    std::function<std::string(const origin& o, const platform::real_name& name,
                              std::uint16_t& refused)>
        plain_file_place;
    std::string clock;                     // the node's clock, as VN_CLOCK (dates, retention)
    // A printer that fails is tried again after first_retry, twice as long after each further
    // failure, never more than last_retry.
    std::chrono::milliseconds first_retry{5000};
    std::chrono::milliseconds last_retry{300000};
    // A printer that takes nothing of a print for this long has failed.
    std::chrono::milliseconds printer_timeout{60000};
    // Where the engine says what happens to it: a level as syslog numbers it (3 error,
    // 4 warning, 5 notice, 6 info) and one line of text. Nothing when empty. Never called while
    // the engine holds its lock, so it may take its time.
    std::function<void(int level, const std::string& line)> log;
    // Data files in the spool directory that no spool file of the database names (the database
    // was lost or emptied): kept as stored files of their users, queued nothing, instead of
    // refusing to open beside them.
    bool adopt_files = false;
    // For tests: called at named points of the engine's work, never under its lock, so that a
    // test can hold the work there and look at the engine meanwhile. Points: "capture end" (its
    // data about to be synced), "piece printed" (a piece of a job is at its printer).
    std::function<void(const std::string& point)> test_point;
};

// A printer as the operator sees it.
struct printer_view {
    int lpt = 1;
    std::string sink;          // its setting, "file:...", "cups:...", "command:..."
    std::string state;         // "idle", "printing", "failing"
    std::uint16_t job = 0;     // the job printing, or the one that failed
    std::string error;         // failing: the last cause
    std::string since;         // failing: "yyyy-mm-dd hh:mm:ss", node clock
    int retry_in_s = 0;        // failing: seconds until the next try
};

// A job as the operator's tool shows it.
struct job_view {
    std::uint16_t id = 0;
    int lpt = 1;
    int position = 0;          // 1.. in print order; 0 for the job being printed
    std::string state;         // "printing", "waiting", "held", "answer", "test"
    std::string owner;         // user, or "" for a non-spooled file
    std::string origin_node;
    std::string name;          // "NAME    .EXT" for a spooled file, the path for a non-spooled
    std::uint32_t size = 0;    // bytes
    std::string created;       // "yyyy-mm-dd hh:mm:ss" by the node clock; "" when not known
};

// A start or completion notice for the origin node (the notice values of the initiate form).
struct notice {
    std::uint16_t job = 0;
    // 1 start of print, 2 start, answer required, 4 completion, 8 a capture cut off, kept
    // unprinted, 16 lost: its spool data was gone when its turn came, nothing printed
    int kind = 0;
    std::string user;
    std::string name;          // "NAME    .EXT"
    int lpt = 1;
    std::string when;          // "yyyy-mm-dd hh:mm:ss" by the superstation's clock
    bool answered = false;     // kind 2 only
};

// A file as the host knows it, whatever its path names now.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const file_identity&) const = default;
};

class engine {
public:
    // Opens (or makes) the state in cfg.spool_dir and starts one worker per printer. nullptr
    // and a message naming the database when it cannot be read: nothing is ever emptied. So
    // too when the database is missing or empty while the folder holds spool data (a database
    // deleted or lost), unless cfg.adopt_files: nothing is ever forgotten silently.
    static std::unique_ptr<engine> open(const engine_config& cfg, std::string& error);
    virtual ~engine() = default;

    // Function 8Eh: block is the request block as the program sent it (18 bytes, then the
    // text its length word gives; list fetches carry room for 1500 reply bytes). The reply is
    // written into block (same size). 0, or the error word (code in the high byte, low FFh).
    virtual std::uint16_t request(const origin& o, std::vector<std::uint8_t>& block) = 0;

    // Printer capture: what one open of a port prints, from the open to its end, whatever else
    // the same node, user and port print meanwhile. Each capture has a spool file of its own
    // (with the port's template); while the user has an initiated file open on the port, the
    // capture goes into that file at its end instead, whole. 0 and the capture, or an error word.
    // Opened when the program opens the port: a capture that cannot have a spool file name (28h),
    // a place in the queue (2Ah) or room (3Dh) is refused here, before any of its data, and the
    // name and place it gets are its own until its end.
    virtual std::uint16_t capture_open(const origin& o, std::uint64_t& capture) = 0;
    // 0 or an error word. A capture that cannot be stored (3Dh: no room) is discarded whole at
    // once; so is every later write and its end.
    virtual std::uint16_t capture_write(std::uint64_t capture, std::span<const std::uint8_t> bytes) = 0;
    // The explicit end (the program's close, or the program's end as its node saw it): queued
    // (or gone into the initiated file) and on disk before this returns.
    virtual std::uint16_t capture_end(std::uint64_t capture) = 0;
    // The capture's link broke before its end came: what arrived is kept stored, never queued,
    // with a notice to its node naming it. A restart does the same for every unfinished capture.
    virtual void capture_cut(std::uint64_t capture) = 0;

    // The operator's tool. A failure of the engine's state is the error word in error (22h),
    // never an empty list.
    virtual std::vector<job_view> queue(int lpt, std::uint16_t* error = nullptr) = 0;  // printing first
    virtual std::uint16_t answer(std::uint16_t job) = 0;         // a "requires response" start
    virtual std::uint16_t release(std::uint16_t job) = 0;        // a job held after a test print
    // Takes a job off its queue, as a dequeue does: a spooled file stays stored, a non-spooled
    // one is forgotten. lpt 0 for any printer; a job being printed is refused (2Fh). by names
    // who asked, for the log.
    virtual std::uint16_t cancel(std::uint16_t job, int lpt, const std::string& by) = 0;
    virtual std::vector<notice> notices(const std::string& origin_node, std::uint16_t* error = nullptr) = 0;
    virtual std::vector<printer_view> printers() = 0;
    // "ok", or what is wrong with the engine's database.
    virtual std::string health() = 0;
    // The database file the engine has open, as it was when opened; {} when none or not known.
    virtual file_identity database_file() { return {}; }

    // Stops the workers; a job being printed is printed again whole after the next start.
    virtual void stop() = 0;
};

}  // namespace velna::spool
