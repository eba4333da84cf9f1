// Private pieces of dos_services, shared by its dos_*.cpp files.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_path_name.h"
#include "platform/dos/printer_sink.h"
#include "platform/link/velna_link.h"

namespace platform::dos_detail {

class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    ~unique_fd() { reset(); }
    unique_fd(unique_fd&& o) noexcept : fd_(o.release()) {}
    unique_fd& operator=(unique_fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// errno to the DOS error code a caller sees.
int dos_error_of(int err);
std::string upper(std::string_view s);
// "/proc/self/fd/N": the way to reach a file held by an O_PATH descriptor by name.
std::string fd_path(int fd);

// ---- paths (dos_paths.cpp)

// Opens rel (host names below the root, "" for the root) without leaving the root.
// The descriptor, or -errno.
int open_in_root(int root_fd, const std::string& rel, int flags, mode_t mode = 0);

struct resolved {
    char drive = 0;
    int root_fd = -1;     // borrowed from the drive table
    unique_fd parent;     // the directory holding leaf (O_RDONLY), or the root for the root itself
    std::vector<std::string> parent_host;  // host names from the root to parent, links followed
    std::string parent_rel;                // the same, joined by '/'
    std::string leaf;     // host name: the existing match, else the new upper-case name; "" = root
    bool exists = false;
    bool directory = false;  // leaf is a directory, or there is no leaf (the root)
    nlink_t names = 0;       // an existing leaf's hard links
    bool through_link = false;
    int device = 0;       // 1..3 LPTn, 4 NUL
    std::string asked;    // the path as DOS read it
    std::string rel() const {
        if (leaf.empty()) return parent_rel;
        return parent_rel.empty() ? leaf : parent_rel + "/" + leaf;
    }
    // The DOS path of what it names; "" when a name on the way is none DOS can name.
    std::string dos_path() const;
    real_name name() const;
};

// Opens leaf in parent, never through a link: the descriptor, or -errno (EACCES where leaf
// has become a link since it was resolved).
int open_leaf(const resolved& r, int flags, mode_t mode = 0);

class drive_table {
public:
    explicit drive_table(const dos_config& config);
    char current_drive() const { return current_; }
    std::string current_directory(char drive) const;
    bool exists(char drive) const;
    // The root directory descriptor of drive; 0 or -15.
    int root_fd(char drive, int& fd) const;
    // 0 or -DOS error. The directory part must exist (3); the last component need not. Links
    // on the way are followed by hand as the drive's link rule says, so that out names the
    // file itself: its directory and its own name there.
    int resolve(std::string_view path, resolved& out) const;
    // The directory named by the whole path (find_first's directory part); 0 or -3/-5/-15.
    int resolve_directory(char drive, const std::vector<std::string>& components,
                          resolved& out) const;
    // Splits "X:\A\B" into the drive and the normalised components. 0 or -15/-3.
    int split(std::string_view path, char& drive, std::vector<std::string>& components) const;
    // The path as DOS reads it on this table's drives: 0 or -15/-3.
    int read(std::string_view path, dos_path_name& out) const;

private:
    struct drive_root {
        unique_fd root;
        std::vector<std::string> cwd;  // host names below the root
        link_rule links = link_rule::inside_root;
    };
    struct part {
        std::string name;
        bool host = false;  // from a link's text: a host name, matched exactly
    };
    // Walks parts from the drive's root; with want_leaf the last one need not be a directory.
    int walk(char drive, std::vector<part> parts, bool want_leaf, resolved& out) const;
    std::map<char, drive_root> drives_;
    char current_ = 'C';
};

// The host name in dir that a DOS name means: exact, else the case-insensitive match that sorts
// first, so the choice never changes. "" when none.
std::string match_name(int dir_fd, const std::string& name);

// ---- devices and printers (dos_devices.cpp, dos_printers.cpp)

inline constexpr int device_nul = 4;
// 1..3 for PRN/LPTn, device_nul, 0 for a plain file name; the extension is ignored.
int device_of(std::string_view leaf);

using platform::open_printer;
using platform::printer_limits;
using platform::printer_sink;
// A job on a CUPS queue (the CUPS_SERVER of the environment, else the system's).
std::unique_ptr<printer_sink> open_cups_queue(const std::string& queue, int& error, std::string& why,
                                              const printer_limits& limits);
// A command's standard input, under a guard that never lets it take a cut print for a whole one.
std::unique_ptr<printer_sink> open_command(const std::string& command, int& error, std::string* why,
                                           const printer_limits& limits);
// The port as the node's VELNA takes it, or nullptr: with error 0 when it does not (or none
// answers), else the negated DOS error of the superstation's refusal. Every refusal, at the open
// or later, is kept in refusal.
std::unique_ptr<printer_sink> open_captured_port(
    const std::string& socket, int lpt, int& error,
    const std::shared_ptr<dos_services::print_refusal>& refusal);
// The DOS error a program sees for VELNA's error word on a captured port.
int dos_error_of_print_word(std::uint16_t word);

// ---- share arbitration (dos_share_locks.cpp)

struct share_key {
    dev_t dev = 0;
    ino_t ino = 0;
    auto operator<=>(const share_key&) const = default;
};

// How the opens of a file are arbitrated, from the sharing attribute of the record that rules
// it (velna_wire::sharing) and the record's lock time-out.
struct share_rule {
    enum class kind {
        dos,          // 6 (and 5, 8, 9): one writer, or any number of readers
        alone,        // 0: one open at a time, whatever its mode
        one_updater,  // 1: any number of opens, one of them updating until it closes
        one_updater_until_all_close,  // 7: the update right freed once every open has closed
        records,       // 2 and 3: any number of opens of any mode; byte ranges are locked
        update_waits,  // 4: as dos, and a conflict is tried again
    };
    kind how = kind::dos;
    int mode = 0;
    int retries = 0;                // tries after the first on a locked condition (2, 3 and 4)
    bool implicit_records = false;  // 2: a read locks its range
    bool explicit_records = false;  // 3: a write needs a range the writer locked
    bool updater() const { return mode != 0; }
};
share_rule share_rule_for(std::uint8_t attribute, std::uint8_t lock_timeout, int mode);

// Waits before try number attempt (from 1) of a locked condition.
using retry_wait = std::function<void(int attempt)>;
// try_once until it gives anything but -EAGAIN, at most 1 + retries times, waiting between.
int retrying(int retries, const retry_wait& wait, const std::function<int()>& try_once);

// [start, end) of a file's bytes.
struct byte_range {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool empty() const { return end <= start; }
    bool operator==(const byte_range&) const = default;
};

// This instance's locks on each file it holds open, all on one open-file-description of its
// own per file: bytes far beyond any file's end arbitrate the opens, and under sharing
// attributes 2 and 3 the data bytes of the ranges locked. The kernel drops them when the
// process dies.
class share_registry {
public:
    explicit share_registry(retry_wait wait) : wait_(std::move(wait)) {}
    share_registry(const share_registry&) = delete;
    share_registry& operator=(const share_registry&) = delete;
    // Takes what an open under rule needs on the file behind data_fd: 0, -32, or -5 where the
    // account may not hold the lock the rule asks for. For a create that empties the file
    // (emptying), the file is held alone too, whatever the rule, until emptied() says it is done.
    int acquire(int data_fd, const share_rule& rule, share_key& key, bool emptying = false);
    void emptied(const share_key& key);
    void release(const share_key& key, const share_rule& rule);
    bool holds(const share_key& key) const { return held_.count(key) != 0; }

    // Byte ranges (codes 2 and 3, and 5Ch): taken exclusively where the description may
    // write, tried as retries says; 0 or -33. Ranges of this instance never conflict.
    int lock_range(const share_key& key, byte_range r, int retries);
    void unlock_range(const share_key& key, byte_range r);
    // Whether no other holder locks any of r, tried as retries says; 0 or -33.
    int range_free(const share_key& key, byte_range r, int retries);

private:
    struct holder {
        unique_fd lock_fd;
        bool writable = false;     // the description may take write locks
        int readers = 0;           // handles that need the read lock on the share byte
        int writers = 0;           // handles that need its write lock
        short type = 0;            // F_RDLCK or F_WRLCK on it; 0 before the first
        int updaters = 0;          // 1 and 7: handles holding the update right
        bool ranges_used = false;  // data ranges were locked on this description
        // 7: the session of the file this instance is in (every open of it from the first
        // until the last close, across processes), and whether it took the update right in it.
        std::int64_t session = -1;
        bool in_session = false;
        bool marked = false;
    };
    int take(holder& h, int data_fd, const share_rule& rule, bool emptying);
    int take_update(holder& h, const share_rule& rule, bool& took);
    int join_session(holder& h);
    int strengthen(holder& h, int data_fd, int retries);
    // A holder with no handles left: dropped, or kept (7) while the session it updated in lasts.
    void let_go(std::map<share_key, holder>::iterator it);
    void sweep_lingering();
    holder* find(const share_key& key);

    retry_wait wait_;
    std::map<share_key, holder> held_;
    // 7: holders whose handles are all closed but whose update right lasts until every open
    // of the file is closed; only the mark of that session is still locked.
    std::map<share_key, holder> lingering_;
};

// Whether another holder (another process or instance) has the file open; for remove.
bool held_elsewhere(int fd);

// ---- drives that are a superstation's share (dos_governed.cpp)

// The superstations' decisions on files of governed drives, asked through the node's velnad and
// kept a few seconds each.
class drive_guard {
public:
    drive_guard(const dos_config& config);
    // 0 and the superstation's answer when it lets what r really names be had as wanted
    // (velna_wire::want_read, want_write): the sharing attribute, the lock time-out, and the
    // path the open goes to instead ("" for none); -5 when it does not, or cannot be asked, or r
    // names it by no DOS path. Other drives: 0 and attribute 6.
    int decide(const resolved& r, std::uint8_t want, velna_wire::access_answer& out);

private:
    struct decision {
        velna_wire::access_answer answer;
        std::chrono::steady_clock::time_point at;
    };
    std::set<char> governed_;
    std::chrono::milliseconds keep_;
    std::string socket_;
    std::function<velna_wire::access_answer(const velna_wire::access_query&)> ask_;
    std::unique_ptr<velna_link> link_;
    std::map<std::pair<std::string, std::uint8_t>, decision> decisions_;
};

// ---- replacements a killed writer left (dos_leftovers.cpp)

// A name no directory search shows (not 8.3) that says which process on which host made it.
std::string replacement_name(unsigned attempt);
// Removes the replacement files in the directory that no live writer holds.
void remove_dead_replacements(int dir_fd);

// ---- attributes (dos_attributes.cpp)

// The DOS attribute byte of an open (or O_PATH) descriptor.
int attributes_of(int fd);
// Stores hidden, system and archive: 0, nothing where the file system has no xattrs, or the
// DOS error of a refusal (permission, a full disk).
int store_extra_attributes(int fd, std::uint8_t attributes);
// Read-only as the write permission bits.
int apply_read_only(int fd, bool read_only);

// ---- directory search (dos_search.cpp)

bool valid_83(std::string_view host_name);
// Characters DOS refuses in a file name it creates.
bool valid_new_name(std::string_view name);
std::uint16_t dos_date_of(long long seconds);
std::uint16_t dos_time_of(long long seconds);

// ---- one open handle

struct open_file {
    unique_fd fd;
    int mode = 0;
    bool shared = false;  // holds a share registry entry under key
    share_rule rule;      // what that entry was taken for
    share_key key;
    // Ranges this handle locks: the last range read under code 2, and those 5Ch locked.
    byte_range read_lock;
    std::vector<byte_range> locked;
    int device = 0;
    std::unique_ptr<printer_sink> sink;
    // A replacement not yet installed: removed again when closed. Its directory, and its name
    // there; none while it is an unnamed file, which vanishes by itself.
    bool replacement = false;
    char replacement_drive = 0;
    unique_fd replacement_dir;
    std::string replacement_leaf;
};

}  // namespace platform::dos_detail

namespace platform {

struct dos_services::impl {
    explicit impl(const dos_config& config)
        : drives(config),
          printers(config.printers),
          velna_socket(config.velna_socket),
          unnamed_replacements(config.unnamed_replacements),
          shares(retry_wait_of(config)),
          guard(config) {}
    static dos_detail::retry_wait retry_wait_of(const dos_config& config);
    dos_detail::drive_table drives;
    std::map<int, dos_detail::open_file> handles;
    std::map<int, std::string> printers;
    std::string velna_socket;
    bool unnamed_replacements;
    dos_detail::share_registry shares;
    dos_detail::drive_guard guard;
    std::shared_ptr<print_refusal> print_refused = std::make_shared<print_refusal>();

    // The superstation's decision on what r names, for a governed drive: 0 and its answer, or
    // -5. Where the answer sends the file to another path (a private subdirectory), r is what
    // that path names on the same drive.
    int governed(dos_detail::resolved& r, std::uint8_t want, velna_wire::access_answer& answer);
    int governed(dos_detail::resolved& r, std::uint8_t want) {
        velna_wire::access_answer answer;
        return governed(r, want, answer);
    }
    // The share locks of an open under the file's sharing attribute and lock time-out; 0 or
    // -32 (-5 where the account may not hold them). emptying: as share_registry::acquire.
    int take_share(dos_detail::open_file& f, const velna_wire::access_answer& sharing,
                   bool emptying = false);

    // ---- byte ranges (dos_record_locks.cpp)
    // What a read (write) of count bytes at f's position needs under codes 2 and 3: 0 or -33.
    // A write's range is given in touched, for after_write.
    int before_read(dos_detail::open_file& f, std::size_t count);
    int before_write(dos_detail::open_file& f, std::size_t count, dos_detail::byte_range& touched);
    // After a write under code 2: the handle's ranges let go.
    void after_write(dos_detail::open_file& f, const dos_detail::byte_range& touched);
    // Every range f locks let go (its close).
    void unlock_ranges(dos_detail::open_file& f);
    // The name of a path that did not resolve with error.
    real_name unresolved(std::string_view path, int error) const;

    // The lowest free handle number for f, or -4.
    int add_handle(dos_detail::open_file f);
    dos_detail::open_file* find(int handle);
    // Releases everything f holds; 0 or -DOS error from a printer.
    int close_file(dos_detail::open_file& f);
    int open_device(int device, int mode);
    // The directory holding f's replacement file: a descriptor of its own, or -1.
    int replacement_dir(const dos_detail::open_file& f) const;
    // Removes a replacement file that was not installed; the handle stays open on it.
    void discard_replacement(dos_detail::open_file& f);
    // The replacement behind handle and the place target names for it, on its own drive:
    // 0, or the error, the replacement then discarded.
    int install_target(int handle, std::string_view target, dos_detail::open_file*& f,
                       dos_detail::resolved& r);
};

}  // namespace platform
